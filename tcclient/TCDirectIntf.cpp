#include "tcclient/TCDirectIntf.h"

#include <string_view>
#include <utility>

#include "platform/Text.h"
#include "tcclient/ClientBinding.h"
#include "tcclient/TCVcsTypes.h"
#include "tcclient/TCVcsUtils.h"

namespace {

// A name that is bound but never called keeps only its address.
using AddressOnly = void*;

// Every name of GPVCCore.Dll, in the order the binding looks them up, with the type its slot
// holds. The names that the program calls carry their signature from TCAbi.h.
#define GPVCCORE_ENTRY_POINTS(X)                        \
  X(TCDVcsBeginAction, AddressOnly)                     \
  X(TCDVcsEndAction, AddressOnly)                       \
  X(TCDVcsErrorString, AddressOnly)                     \
  X(TCDVcsGetAddinInfo, AddressOnly)                    \
  X(TCDVcsGetObjectNotes, AddressOnly)                  \
  X(TCDVcsSetObjectNotes, AddressOnly)                  \
  X(TCDVcsLock, AddressOnly)                            \
  X(TCDVcsAddConnection, AddressOnly)                   \
  X(TCDVcsUpdateConnection, AddressOnly)                \
  X(TCDVcsDeleteConnection, AddressOnly)                \
  X(TCDVcsEnumConnections, AddressOnly)                 \
  X(TCDVcsCurrentConnection, AddressOnly)               \
  X(TCDVcsConnect, AddressOnly)                         \
  X(TCDVcsDisconnect, AddressOnly)                      \
  X(TCDVcsEnumProjects, AddressOnly)                    \
  X(TCDVcsEnumFolders, TCDVcsEnumFoldersFn)             \
  X(TCDVcsEnumFiles, TCDVcsEnumFilesFn)                 \
  X(TCDVcsEnumLockedFiles, AddressOnly)                 \
  X(TCDVcsEnumViews, AddressOnly)                       \
  X(TCDVcsSetView, AddressOnly)                         \
  X(TCDVcsDeleteView, AddressOnly)                      \
  X(TCDVcsAddView, AddressOnly)                         \
  X(TCDVcsUpdateView, AddressOnly)                      \
  X(TCDVcsFileStatus, AddressOnly)                      \
  X(TCDVcsGetFileID, AddressOnly)                       \
  X(TCDVcsGetFileIDExt, AddressOnly)                    \
  X(TCDVcsGetFileWorkingPath, AddressOnly)              \
  X(TCDVcsGetFileCheckoutPath, AddressOnly)             \
  X(TCDVcsGetFileGroupExt, AddressOnly)                 \
  X(TCDVcsGetFileGroupExtensions, AddressOnly)          \
  X(TCDVcsEnumRevisions, TCDVcsEnumRevisionsFn)         \
  X(TCDVcsEnumLabels, TCDVcsEnumLabelsFn)               \
  X(TCDVcsAddProject, AddressOnly)                      \
  X(TCDVcsRenameProject, AddressOnly)                   \
  X(TCDVcsDeleteProject, AddressOnly)                   \
  X(TCDVcsAddFolder, AddressOnly)                       \
  X(TCDVcsGetFolderInfo, AddressOnly)                   \
  X(TCDVcsGetFolderPermissions, AddressOnly)            \
  X(TCDVcsRenameFolder, AddressOnly)                    \
  X(TCDVcsDeleteFolder, AddressOnly)                    \
  X(TCDVcsDeleteFile, AddressOnly)                      \
  X(TCDVcsRemoveObject, AddressOnly)                    \
  X(TCDVcsAddVersionLabel, AddressOnly)                 \
  X(TCDVcsAddVersionLabelEx, AddressOnly)               \
  X(TCDVcsDeleteVersionLabel, AddressOnly)              \
  X(TCDVcsModifyVersionLabel, AddressOnly)              \
  X(TCDVcsAttachVersionLabel, AddressOnly)              \
  X(TCDVcsAttachVersionLabelByTimestamp, AddressOnly)   \
  X(TCDVcsAttachVersionLabelEx, AddressOnly)            \
  X(TCDVcsDetachVersionLabel, AddressOnly)              \
  X(TCDVcsPromote, AddressOnly)                         \
  X(TCDVcsNextPromotionLabel, AddressOnly)              \
  X(TCDVcsCheckInFile, AddressOnly)                     \
  X(TCDVcsCheckInFileEx, AddressOnly)                   \
  X(TCDVcsCheckOutFile, TCDVcsCheckOutFileFn)           \
  X(TCDVcsCheckOutFileEx, AddressOnly)                  \
  X(TCDVcsCheckOutFiles, AddressOnly)                   \
  X(TCDVcsSetMergeInfo, AddressOnly)                    \
  X(TCDVcsGetCommonRoot, AddressOnly)                   \
  X(TCDVcsGetBranchInfo, AddressOnly)                   \
  X(TCDVcsUncheckOutFile, AddressOnly)                  \
  X(TCDVcsPasswordRequiredForModification, AddressOnly) \
  X(TCDVcsValidUser, AddressOnly)                       \
  X(TCDVcsShareFile, AddressOnly)                       \
  X(TCDVcsUnshareFile, AddressOnly)                     \
  X(TCDVcsInvalidateCache, AddressOnly)                 \
  X(TCDVcsMoveFile, AddressOnly)                        \
  X(TCDVcsHistoryReport, AddressOnly)                   \
  X(TCDVcsBeginExport, AddressOnly)                     \
  X(TCDVcsGetExportProgress, AddressOnly)               \
  X(TCDVcsGetExportResult, AddressOnly)                 \
  X(TCDVcsGetExportSize, AddressOnly)                   \
  X(TCDVcsGetExportData, AddressOnly)                   \
  X(TCDVcsEndExport, AddressOnly)                       \
  X(TCDVcsBeginImport, AddressOnly)                     \
  X(TCDVcsSetImportData, AddressOnly)                   \
  X(TCDVcsDoImport, AddressOnly)                        \
  X(TCDVcsGetImportProgress, AddressOnly)               \
  X(TCDVcsGetImportResult, AddressOnly)                 \
  X(TCDVcsEndImport, AddressOnly)                       \
  X(VcsBackup, AddressOnly)

struct CoreEntryPoints {
#define VARNEL_DECLARE_SLOT(name, type) type name = nullptr;
  GPVCCORE_ENTRY_POINTS(VARNEL_DECLARE_SLOT)
#undef VARNEL_DECLARE_SLOT
};

#define VARNEL_COUNT_NAME(name, type) +1
static_assert(0 GPVCCORE_ENTRY_POINTS(VARNEL_COUNT_NAME) == 81, "GPVCCore.Dll binds 81 names");
#undef VARNEL_COUNT_NAME

using CoreBinding = TClientBinding<CoreEntryPoints>;

CoreBinding& Binding() {
  static CoreBinding binding;
  return binding;
}

void BindAll(const platform::Library& library, CoreEntryPoints& slots) {
  // A name the library does not export leaves its slot null; its wrapper reports it.
#define VARNEL_BIND_SLOT(name, type) slots.name = reinterpret_cast<type>(library.Symbol(#name));
  GPVCCORE_ENTRY_POINTS(VARNEL_BIND_SLOT)
#undef VARNEL_BIND_SLOT
}

// The bound entry point of a wrapper, loading the library first when the slot is empty.
template <typename Fn>
Fn EntryPoint(Fn CoreEntryPoints::*slot, const char* wrapper) {
  return Binding().EntryPoint(slot, wrapper, &LoadTCDirectInterface);
}

// An item's text as UTF-8; the client may pass null for a text it does not have.
std::string ItemText(const char* text) {
  if (text == nullptr) return std::string();
  return platform::AnsiToUtf8(std::string_view(text));
}

// The caller's callback travels through the client as an opaque value.
template <typename Callback>
void* Opaque(Callback callback) {
  return reinterpret_cast<void*>(callback);
}

}  // namespace

void LoadTCDirectInterface() {
  CoreBinding& binding = Binding();
  if (binding.library.IsLoaded()) return;
  const std::string path = binding.LibraryPath("GPVCCore.Dll");
  std::string error;
  platform::Library library = platform::Library::Load(path, error);
  // The message is fixed as it stands, without the path and the system's reason in `error`.
  if (!library.IsLoaded()) throw std::runtime_error("Error Loading TC Interface");
  BindAll(library, binding.slots);
  binding.library = std::move(library);
}

void UnloadTCDirectInterface() {
  CoreBinding& binding = Binding();
  if (!binding.library.IsLoaded()) return;
  binding.slots = CoreEntryPoints{};
  binding.library.Unload();
}

void ResetTCDirectInterface() {
  UnloadTCDirectInterface();
  Binding().clientDir.clear();
}

std::int32_t VcsCheckOutFile(std::uint32_t fileId, std::uint32_t* revisionId,
                             TTCCheckOutInfo* info) {
  return EntryPoint(&CoreEntryPoints::TCDVcsCheckOutFile, "VcsCheckOutFile")(fileId, revisionId,
                                                                             info);
}

std::int32_t VcsEnumFolders(std::uint32_t rootId, TVcsEnumFoldersCallback callback, void* data,
                            bool flag) {
  return EntryPoint(&CoreEntryPoints::TCDVcsEnumFolders, "VcsEnumFolders")(
      rootId, Opaque(callback), data, &EnumFoldersAdapter, flag ? 1 : 0);
}

std::int32_t VcsEnumFiles(std::uint32_t rootId, TVcsEnumFilesCallback callback, void* data,
                          bool flag) {
  return EntryPoint(&CoreEntryPoints::TCDVcsEnumFiles, "VcsEnumFiles")(
      rootId, Opaque(callback), data, &EnumFilesAdapter, flag ? 1 : 0);
}

std::int32_t VcsEnumRevisions(std::uint32_t fileId, TVcsEnumRevisionsCallback callback,
                              void* data) {
  return EntryPoint(&CoreEntryPoints::TCDVcsEnumRevisions, "VcsEnumRevisions")(
      fileId, Opaque(callback), data, &EnumRevisionsAdapter);
}

std::int32_t VcsEnumLabels(std::int32_t a, std::int32_t b, std::int32_t c,
                           TVcsEnumLabelsCallback callback, void* data) {
  return EntryPoint(&CoreEntryPoints::TCDVcsEnumLabels, "VcsEnumLabels")(a, b, c, Opaque(callback),
                                                                         data, &EnumLabelsAdapter);
}

// The adapters turn the client's code-page texts into UTF-8 once, here, so the program's
// callbacks see only the system's own text.
extern "C" {

std::uint8_t TC_STDCALL EnumFoldersAdapter(void* callback, void* userData, const char* Name,
                                           const char* TCPath, const char* LocalFolder,
                                           std::uint32_t ID, std::uint32_t ParentID,
                                           std::int32_t FolderCount, std::int32_t FileCount) {
  if (callback == nullptr) return 1;
  auto fn = reinterpret_cast<TVcsEnumFoldersCallback>(callback);
  return fn(userData, ItemText(Name), ItemText(TCPath), ItemText(LocalFolder), ID, ParentID,
            FolderCount, FileCount)
             ? 1
             : 0;
}

std::uint8_t TC_STDCALL EnumFilesAdapter(
    void* callback, void* userData, const char* Name, const char* LocalPath, const char* LockedBy,
    std::uint32_t ID, std::uint32_t ParentID, std::uint32_t AncestorID, std::int32_t Modified,
    std::int32_t Timestamp, std::int32_t CompressedSize, std::int32_t RevisionCount,
    std::int32_t ShareCount, std::int32_t Status, std::uint8_t IsVirtual, std::uint8_t Frozen) {
  if (callback == nullptr) return 1;
  auto fn = reinterpret_cast<TVcsEnumFilesCallback>(callback);
  return fn(userData, ItemText(Name), ItemText(LocalPath), ItemText(LockedBy), ID, ParentID,
            AncestorID, Modified, Timestamp, CompressedSize, RevisionCount, ShareCount, Status,
            IsVirtual != 0, Frozen != 0)
             ? 1
             : 0;
}

std::uint8_t TC_STDCALL EnumRevisionsAdapter(void* callback, void* userData, const char* Name,
                                             const char* Author, const char* Comments,
                                             const char* LockedBy, std::uint32_t ID,
                                             std::uint32_t ParentID, std::int32_t Modified,
                                             std::int32_t Timestamp, std::int32_t CompressedSize,
                                             std::int32_t OriginalSize, std::int32_t CRC,
                                             std::int32_t VerCount, std::int32_t PromoCount) {
  if (callback == nullptr) return 1;
  auto fn = reinterpret_cast<TVcsEnumRevisionsCallback>(callback);
  return fn(userData, ItemText(Name), ItemText(Author), ItemText(Comments), ItemText(LockedBy), ID,
            ParentID, Modified, Timestamp, CompressedSize, OriginalSize, CRC, VerCount, PromoCount)
             ? 1
             : 0;
}

std::uint8_t TC_STDCALL EnumLabelsAdapter(void* callback, void* userData, std::int32_t LabelType,
                                          const char* Name, const char* Comments, std::uint32_t ID,
                                          std::int32_t Timestamp) {
  if (callback == nullptr) return 1;
  auto fn = reinterpret_cast<TVcsEnumLabelsCallback>(callback);
  return fn(userData, LabelType, ItemText(Name), ItemText(Comments), ID, Timestamp) ? 1 : 0;
}

}  // extern "C"

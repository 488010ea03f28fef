/*
 * Gives the program typed access to a library bound at run time, and carries its enumeration
 * results back to the program's callbacks. Loading fills a binding of function slots; a call
 * wrapper picks its slot by member pointer and returns the library's result code as it came. An
 * enumeration hands over the caller's callback as an opaque value, the caller's data and an
 * adapter. The library calls the adapter, which restores the callback's type, converts the fields
 * and answers whether to go on.
 */
#include "tcclient/TCDirectIntf.h"

#include <string_view>
#include <utility>

#include "platform/Text.h"
#include "tcclient/ClientBinding.h"
#include "tcclient/TCVcsTypes.h"
#include "tcclient/TCVcsUtils.h"

namespace {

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
  TC_SHARED_ENTRY_POINTS(X)

// The loader can be named before its body because the header declares it. A name's type in the
// list above becomes the type of its slot, and so decides what a wrapper below can pass.
VARNEL_CLIENT_SLOTS(CoreEntryPoints, GPVCCORE_ENTRY_POINTS, 81, LoadTCDirectInterface);

using CoreBinding = TClientBinding<CoreEntryPoints>;

// Loading, unloading and resetting each fetch the binding through this reference, so they rely on
// reaching the same object; a copy would lose the loaded state.
CoreBinding& Binding() { return BindingOf<CoreEntryPoints>(); }

// A field as the program's callback takes it, by kind. A text as UTF-8; the client may pass
// null for a text it does not have.
std::string AdaptText(TCAbiText text) {
  // A string_view must not be built from a null pointer, so this test has to come first. The
  // callback cannot tell a missing text from an empty one.
  if (text == nullptr) return std::string();
  return platform::AnsiToUtf8(std::string_view(text));
}
// The adapter macro pastes a field's kind onto Adapt, so a kind used in a field list needs a
// function of exactly that name, even when the value passes through unchanged.
TVcsID AdaptID(TCAbiID value) { return value; }
TVcsNumber AdaptNumber(TCAbiNumber value) { return value; }
TVcsTime AdaptTime(TCAbiTime value) { return value; }
// Any nonzero value counts as true: 1 and 2 both arrive as true, 0 as false.
TVcsFlag AdaptFlag(TCAbiFlag value) { return value != 0; }

// The caller's callback travels through the client as an opaque value.
template <typename Callback>
void* Opaque(Callback callback) {
  // The conversion drops the callback's signature, so the adapter passed in the same call must
  // cast back to the very same callback type.
  return reinterpret_cast<void*>(callback);
}

}  // namespace

// While the library is loaded, a further call returns at once. After an unload, the path lookup
// and the binding run again.
void LoadTCDirectInterface() {
  CoreBinding& binding = Binding();
  if (binding.library.IsLoaded()) return;
  const std::string path = binding.LibraryPath("GPVCCore.Dll");
  std::string error;
  // The message is fixed as it stands, without the path and the system's reason in `error`.
  if (!binding.Load(path, error)) throw std::runtime_error("Error Loading TC Interface");
}

// Unlike ReleaseTCInterface, this makes no closing call into the library. Function pointers taken
// from the slots earlier must not be used afterwards.
void UnloadTCDirectInterface() {
  CoreBinding& binding = Binding();
  if (!binding.library.IsLoaded()) return;
  binding.Unload();
}

// The folder is cleared even when no library was loaded, since the unload then simply returns.
void ResetTCDirectInterface() {
  UnloadTCDirectInterface();
  Binding().clientDir.clear();
}

// The pointers pass straight through, and the record and its text buffers stay the caller's.
// NewCheckOutInfo builds a record with its four buffers in place and empty.
std::int32_t VcsCheckOutFile(std::uint32_t fileId, std::uint32_t* revisionId,
                             TTCCheckOutInfo* info) {
  return EntryPoint(&CoreEntryPoints::TCDVcsCheckOutFile, "VcsCheckOutFile")(fileId, revisionId,
                                                                             info);
}

// A null callback is accepted: the adapter then answers 1 for each item, so the client is asked to
// go on although nothing is reported.
std::int32_t VcsEnumFolders(std::uint32_t rootId, TVcsEnumFoldersCallback callback, void* data,
                            bool flag) {
  return EntryPoint(&CoreEntryPoints::TCDVcsEnumFolders, "VcsEnumFolders")(
      rootId, Opaque(callback), data, &EnumFoldersAdapter, flag ? 1 : 0);
}

// This parameter type is the last point where the compiler checks the callback, so it has to stay
// the type that EnumFilesAdapter is defined with below.
std::int32_t VcsEnumFiles(std::uint32_t rootId, TVcsEnumFilesCallback callback, void* data,
                          bool flag) {
  return EntryPoint(&CoreEntryPoints::TCDVcsEnumFiles, "VcsEnumFiles")(
      rootId, Opaque(callback), data, &EnumFilesAdapter, flag ? 1 : 0);
}

// This signature has no flag, so the adapter is the last argument.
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
#define VARNEL_ADAPTED_ARGUMENT(kind, name) , Adapt##kind(name)
// FIELDS is expanded twice, first into the client's parameters and then into converted arguments.
// A field brings its own leading comma, which is why none stands after userData: a Text field x
// becomes ", AdaptText(x)". The converted strings are temporaries that live until fn returns, so a
// callback must copy any text it wants to keep.
#define VARNEL_DEFINE_ADAPTER(Adapter, Callback, FIELDS)                                     \
  std::uint8_t TC_STDCALL Adapter(void* callback, void* userData FIELDS(TC_ABI_PARAMETER)) { \
    if (callback == nullptr) return 1;                                                       \
    auto fn = reinterpret_cast<Callback>(callback);                                          \
    return fn(userData FIELDS(VARNEL_ADAPTED_ARGUMENT)) ? 1 : 0;                             \
  }

extern "C" {
// The field list given here must match the one that builds the callback type in the header, or the
// call inside the macro gets the wrong arguments. The C linkage matches the header's declarations,
// through which the wrappers above already use these functions.
VARNEL_DEFINE_ADAPTER(EnumFoldersAdapter, TVcsEnumFoldersCallback, TC_FOLDER_FIELDS)
VARNEL_DEFINE_ADAPTER(EnumFilesAdapter, TVcsEnumFilesCallback, TC_FILE_FIELDS)
VARNEL_DEFINE_ADAPTER(EnumRevisionsAdapter, TVcsEnumRevisionsCallback, TC_REVISION_FIELDS)
VARNEL_DEFINE_ADAPTER(EnumLabelsAdapter, TVcsEnumLabelsCallback, TC_LABEL_FIELDS)
}  // extern "C"

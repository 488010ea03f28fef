/*
 * Turns the client library's buffer-filling functions into calls that take and return UTF-8
 * strings. Loading fills a binding of function slots, and a call wrapper takes its typed slot from
 * there by member pointer. Wrappers that fetch text follow one path: a zeroed buffer of the size
 * fixed for that call, the call itself, a forced final zero, then conversion from the client's
 * code page. Release belongs at the end of use, because it gives the library its closing call and
 * then unloads it.
 */
#include "tcclient/TCIntf.h"

#include <string_view>
#include <utility>

#include "platform/Text.h"
#include "tcclient/ClientBinding.h"
#include "tcclient/TCAbi.h"
#include "tcclient/TCVcsTypes.h"
#include "tcclient/TCVcsUtils.h"

namespace {

// Every name of GPVMain.Dll, in the order the binding looks them up, with the type its slot
// holds. The names that the program calls carry their signature from TCAbi.h.
#define GPVMAIN_ENTRY_POINTS(X)                       \
  X(TCVcsInitialize, TCVcsInitializeFn)               \
  X(TCVcsAutoUpdateCache, AddressOnly)                \
  X(TCBrowseFolder, TCBrowseFolderFn)                 \
  X(TCVcsIsFileArchived, AddressOnly)                 \
  X(TCVcsGetFileList, AddressOnly)                    \
  X(TCVcsGetFileListForFolders, AddressOnly)          \
  X(TCVcsCurrentUserName, TCVcsCurrentUserNameFn)     \
  X(TCVcsCreateProject, AddressOnly)                  \
  X(TCVcsSelectProject, AddressOnly)                  \
  X(TCVcsCurrentConnection, TCVcsCurrentConnectionFn) \
  X(TCVcsFileMainExtension, AddressOnly)              \
  X(TCVcsProjectIDByName, AddressOnly)                \
  X(TCVcsGetFileStatus, AddressOnly)                  \
  X(TCVcsGetFileStatusEx, AddressOnly)                \
  X(TCVcsGetObjectType, AddressOnly)                  \
  X(TCVcsHaveLock, AddressOnly)                       \
  X(TCVcsLockFile, AddressOnly)                       \
  X(TCVcsGetCheckOutInfo, AddressOnly)                \
  X(TCVcsGetCheckOutInfoEx, AddressOnly)              \
  X(TCVcsGetCheckOutInfoScc, AddressOnly)             \
  X(TCVcsCheckOutFiles, AddressOnly)                  \
  X(TCVcsCheckOutFilesEx, AddressOnly)                \
  X(TCVcsUndoCheckOutFiles, AddressOnly)              \
  X(TCVcsRemoveFiles, AddressOnly)                    \
  X(TCVcsRenameFile, AddressOnly)                     \
  X(TCVcsShowProperties, AddressOnly)                 \
  X(TCVcsShowWorkfileDifferences, AddressOnly)        \
  X(TCVcsShowHistory, AddressOnly)                    \
  X(TCVcsGetFileID, AddressOnly)                      \
  X(TCVcsGetViewBaseID, AddressOnly)                  \
  X(TCVcsGetViewID, AddressOnly)                      \
  X(TCVcsAbout, AddressOnly)                          \
  X(TCVcsRefreshCache, AddressOnly)                   \
  X(TCVcsGetViews, TCVcsGetViewsFn)                   \
  X(TCVcsSelectView, AddressOnly)                     \
  X(TCVcsSelectConnection, AddressOnly)               \
  X(TCVcsMergeGroups, AddressOnly)                    \
  X(TCVcsSelectConnectionEx, AddressOnly)             \
  X(TCVcsShowConnectionInfo, AddressOnly)             \
  X(TCVcsLogin, AddressOnly)                          \
  X(TCGetObjectVersions, AddressOnly)                 \
  X(TCVcsErrorString, TCVcsErrorStringFn)             \
  X(TCVcsFolderIDByDisplayPath, AddressOnly)          \
  X(TCVcsShowHelp, AddressOnly)                       \
  X(TCVcsCheckInFiles, AddressOnly)                   \
  X(TCVcsGetCheckInInfo, AddressOnly)                 \
  X(TCVcsGetCheckInInfoEx, AddressOnly)               \
  X(TCVcsGetCheckInInfoScc, AddressOnly)              \
  X(TCVcsCheckInFilesEx, AddressOnly)                 \
  X(TCVcsRelease, TCVcsReleaseFn)                     \
  X(TCDVcsConnect, AddressOnly)                       \
  X(TCDVcsErrorString, AddressOnly)                   \
  X(TCDVcsBeginAction, AddressOnly)                   \
  X(TCDVcsEndAction, AddressOnly)                     \
  X(TCDVcsCurrentConnection, AddressOnly)             \
  X(TCDVcsAddConnection, AddressOnly)                 \
  X(TCDVcsUpdateConnection, AddressOnly)              \
  X(TCDVcsGetFolderInfo, AddressOnly)                 \
  X(TCDVcsDeleteConnection, AddressOnly)              \
  X(TCDVcsEnumConnections, AddressOnly)               \
  X(TCDVcsEnumViews, AddressOnly)                     \
  X(TCDVcsGetAddinInfo, AddressOnly)                  \
  X(TCDVcsEnumProjects, AddressOnly)                  \
  X(TCDVcsEnumFolders, AddressOnly)                   \
  X(TCDVcsEnumFiles, AddressOnly)                     \
  X(TCDVcsEnumNewFiles, AddressOnly)                  \
  X(TCDVcsEnumRevisions, AddressOnly)                 \
  X(TCDVcsEnumLabels, AddressOnly)                    \
  X(TCDVcsSetView, AddressOnly)                       \
  X(TCDVcsDeleteView, AddressOnly)                    \
  X(TCDVcsAddView, AddressOnly)                       \
  X(TCDVcsUpdateView, AddressOnly)                    \
  X(TCDVcsAddProject, AddressOnly)                    \
  X(TCDVcsRenameProject, AddressOnly)                 \
  X(TCDVcsDeleteProject, AddressOnly)                 \
  X(TCDVcsAddFolder, AddressOnly)                     \
  X(TCDVcsRenameFolder, AddressOnly)                  \
  X(TCDVcsDeleteFolder, AddressOnly)                  \
  X(TCDVcsDeleteFile, AddressOnly)                    \
  X(TCDVcsRemoveObject, AddressOnly)                  \
  X(TCDVcsAddVersionLabel, AddressOnly)               \
  X(TCDVcsAddVersionLabelEx, AddressOnly)             \
  X(TCDVcsDeleteVersionLabel, AddressOnly)            \
  X(TCDVcsModifyVersionLabel, AddressOnly)            \
  X(TCDVcsAttachVersionLabel, AddressOnly)            \
  X(TCDVcsDetachVersionLabel, AddressOnly)            \
  X(TCDVcsPromote, AddressOnly)                       \
  X(TCDVcsNextPromotionLabel, AddressOnly)            \
  X(TCDVcsFileStatus, AddressOnly)                    \
  X(TCDVcsGetFileID, AddressOnly)                     \
  X(TCDVcsGetFileWorkingPath, AddressOnly)            \
  X(TCDVcsGetFileCheckoutPath, AddressOnly)           \
  X(TCDVcsGetFileGroupExt, AddressOnly)               \
  X(TCDVcsChangeFileExt, AddressOnly)                 \
  X(TCDVcsGetFileGroupExtensions, AddressOnly)        \
  X(TCDVcsCheckInFile, AddressOnly)                   \
  X(TCDVcsCheckInFileEx, AddressOnly)                 \
  X(TCDVcsCheckOutFile, AddressOnly)                  \
  X(TCDVcsUncheckOutFile, AddressOnly)                \
  X(TCDVcsSetMergeInfo, AddressOnly)                  \
  X(TCDVcsGetCommonRoot, AddressOnly)                 \
  X(TCDVcsGetBranchInfo, AddressOnly)                 \
  X(TCDVcsShareFile, AddressOnly)                     \
  X(TCDVcsUnshareFile, AddressOnly)                   \
  X(TCDVcsMoveFile, AddressOnly)                      \
  X(TCDVcsLock, AddressOnly)                          \
  X(TCDVcsDisconnect, AddressOnly)                    \
  X(TCVcsSccSelectProject, AddressOnly)               \
  X(TCVcsSccProjectInfoByName, AddressOnly)           \
  X(TCVcsSccCheckInFilesEx, AddressOnly)              \
  X(TCVcsSccIsFileArchived, AddressOnly)              \
  X(TCVcsForceCheckinComments, AddressOnly)           \
  X(TCVcsSccQuickDiff, AddressOnly)                   \
  X(TCVcsSccUndoCheckOutFiles, AddressOnly)           \
  X(TCVcsSccRemoveFiles, AddressOnly)                 \
  X(TCVcsSccCheckOutFilesEx, AddressOnly)             \
  X(TCVcsSccGetFileStatusEx, AddressOnly)             \
  X(TCSelectFiles, AddressOnly)                       \
  X(TCVcsSetCaller, AddressOnly)                      \
  TC_SHARED_ENTRY_POINTS(X)

// The list also asks this library for many TCDVcs names. Their slots are separate from those in
// TCDirectIntf.cpp even where the name is the same, because the two lists build different types:
// TCDVcsEnumFolders is AddressOnly here but has a callable signature there.
VARNEL_CLIENT_SLOTS(MainEntryPoints, GPVMAIN_ENTRY_POINTS, 132, LoadTCInterface);

using MainBinding = TClientBinding<MainEntryPoints>;

// This helper is local to the file, like its namesake in TCDirectIntf.cpp. The two return bindings
// of different types, so loading or releasing one library leaves the other's slots alone.
MainBinding& Binding() { return BindingOf<MainEntryPoints>(); }

// The text the library wrote into a buffer, up to its first zero. The last byte is forced to
// zero so that a library overrunning its text cannot make us read past the buffer.
std::string BufferText(std::vector<char>& buffer) {
  // The buffer must hold at least one byte, because back() on an empty vector is undefined. With
  // four bytes A, B, C, D and no zero among them, D is overwritten and the result is "ABC"; with
  // A, B, zero, D the result is "AB".
  buffer.back() = '\0';
  return platform::AnsiToUtf8(std::string_view(buffer.data()));
}

// The zero fill matters to the callers: if the library writes nothing, the buffer reads as an
// empty text instead of leftover bytes. The size must be positive, since BufferText writes to the
// last byte.
std::vector<char> EmptyBuffer(int size) {
  return std::vector<char>(static_cast<std::size_t>(size), '\0');
}

}  // namespace

// Does nothing while the library is loaded, so it can be called before any use. After a release it
// looks up the path and binds again.
void LoadTCInterface() {
  MainBinding& binding = Binding();
  if (binding.library.IsLoaded()) return;
  // The path is kept in a variable because the error message below quotes it, unlike the message
  // of LoadTCDirectInterface.
  const std::string path = binding.LibraryPath("GPVMain.Dll");
  std::string error;
  // The message is fixed as it stands, without the system's reason in `error`.
  if (!binding.Load(path, error)) throw std::runtime_error("Error Loading TC Interface: " + path);
}

// There is no early return for a library that is not loaded, so Unload runs in that case too.
void ReleaseTCInterface() {
  MainBinding& binding = Binding();
  // The closing call has to come before Unload, while the library's code is still in memory. The
  // slot is null when nothing is bound or the library lacks the name, and Unload clears it, so a
  // second release does not repeat the call.
  if (binding.slots.TCVcsRelease != nullptr) binding.slots.TCVcsRelease();
  binding.Unload();
}

// The release comes first and needs no folder; only then is the remembered folder dropped.
void ResetTCInterface() {
  ReleaseTCInterface();
  Binding().clientDir.clear();
}

// Only the first argument is the caller's choice; the second and third are fixed at 1 and 0. The
// result code goes back unchanged.
std::int32_t TCVcsInitialize(std::int32_t value) {
  return EntryPoint(&MainEntryPoints::TCVcsInitialize, "TCVcsInitialize")(value, 1, 0);
}

// The texts go in as UTF-16, but the chosen name comes back in the client's code page, so the two
// directions need different conversions. The `id` pointer is handed on without a check.
bool TCVcsBrowseFolder(const std::string& caption, const std::string& prompt,
                       const std::string& third, std::uint16_t value, std::uint32_t* id,
                       std::string& name, bool flag) {
  // The quoted name is that of this wrapper, while the slot is called TCBrowseFolder; a search for
  // one does not find the other.
  TCBrowseFolderFn fn = EntryPoint(&MainEntryPoints::TCBrowseFolder, "TCVcsBrowseFolder");
  // The converted strings are held in local variables so that the pointers from c_str() stay valid
  // for the whole call.
  const std::u16string wideCaption = platform::Utf8ToUtf16(caption);
  const std::u16string widePrompt = platform::Utf8ToUtf16(prompt);
  const std::u16string wideThird = platform::Utf8ToUtf16(third);
  std::vector<char> buffer = EmptyBuffer(tcabi::kBrowseNameSize);
  const std::uint8_t chosen = fn(wideCaption.c_str(), widePrompt.c_str(), wideThird.c_str(), value,
                                 id, buffer.data(), flag ? 1 : 0);
  // The name is replaced whatever the answer was, and becomes empty if the library wrote nothing.
  // A caller that wants to keep its old name when nothing is chosen must save it first and test
  // the returned value.
  name = BufferText(buffer);
  // The library answers with a byte, and any nonzero value counts as chosen.
  return chosen != 0;
}

// The result code is not passed on, so an empty name can mean either a failed call or a user name
// that is really empty.
void TCVcsCurrentUserName(std::string& name) {
  TCVcsCurrentUserNameFn fn =
      EntryPoint(&MainEntryPoints::TCVcsCurrentUserName, "TCVcsCurrentUserName");
  std::vector<char> buffer = EmptyBuffer(tcabi::kUserNameSize);
  const std::int32_t code = fn(buffer.data());
  // Only code 0 lets the buffer be read. With any other code the old content of `name` is still
  // replaced, by an empty string, so no stale name survives a failure.
  name = code == 0 ? BufferText(buffer) : std::string();
}

// Works like TCVcsCurrentUserName, with a buffer size of its own: a nonzero code leaves
// `connection` empty, and the code itself is lost.
void TCVcsCurrentConnection(std::string& connection) {
  TCVcsCurrentConnectionFn fn =
      EntryPoint(&MainEntryPoints::TCVcsCurrentConnection, "TCVcsCurrentConnection");
  std::vector<char> buffer = EmptyBuffer(tcabi::kConnectionSize);
  const std::int32_t code = fn(buffer.data());
  connection = code == 0 ? BufferText(buffer) : std::string();
}

// The old content of `views` is discarded, because ClientTextToLines clears the list before
// filling it. The library receives `index` directly, and nothing here sets it or checks it for
// null.
void TCVcsGetViews(std::vector<std::string>& views, std::int32_t* index) {
  TCVcsGetViewsFn fn = EntryPoint(&MainEntryPoints::TCVcsGetViews, "TCVcsGetViews");
  std::vector<char> buffer = EmptyBuffer(tcabi::kViewsSize);
  fn(buffer.data(), index);  // the result says nothing the list does not
  // ClientTextToLines gets only a pointer and scans until it meets a zero, so the end must be in
  // place before the call. BufferText is not used because the lines are split as code-page bytes
  // and converted one by one.
  buffer.back() = '\0';
  // Carriage returns separate the entries: "Main", return, return, "Old" gives three lines, the
  // middle one empty, so later entries keep their positions. A return at the very end adds no
  // extra line.
  ClientTextToLines(buffer.data(), views);
}

// Any code is handed to the library as it is, 0 included. The text is replaced in every case and
// is empty if the library writes none.
void TCVcsErrorString(std::int32_t code, std::string& text) {
  TCVcsErrorStringFn fn = EntryPoint(&MainEntryPoints::TCVcsErrorString, "TCVcsErrorString");
  std::vector<char> buffer = EmptyBuffer(tcabi::kErrorStringSize);
  // The buffer is read whatever this call returns, unlike in the user name and connection
  // wrappers, which read it only on code 0.
  fn(code, buffer.data());
  text = BufferText(buffer);
}

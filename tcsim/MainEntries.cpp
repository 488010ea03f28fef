// The entry points of GPVMain.Dll.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Process.h"
#include "tcsim/BrowseDialog.h"
#include "tcsim/Codes.h"
#include "tcsim/Exports.h"
#include "tcsim/RepositoryStore.h"
#include "tcsim/Sessions.h"
#include "tcsim/TextOut.h"

using namespace tcsim;

namespace {

// This library serves no file: its copy of the repository needs no revisions.
constexpr Keep kThisLibraryKeeps = Keep::kAllButRevisions;

// Why the last session could not be counted, for TCVcsErrorString.
std::string& SessionError() {
  // Built on first use and shared by two entry points: TCVcsInitialize clears it and hands it to
  // OpenSession to fill, and TCVcsErrorString reads it in a later call.
  static std::string error;
  return error;
}

#ifndef TCSIM_NO_BROWSE
// A TCSIM_BROWSE value other than "cancel": a folder ID in decimal.
std::optional<std::uint32_t> ParseFolderId(const std::string& text) {
  // Ten digits are enough for the largest ID, 4294967295, and keep n far from overflowing 64 bits.
  // The range test after the loop therefore sees the true value: "4294967296" also has ten digits
  // and is refused there.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n == 0 || n > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

// An unknown ID, or no repository at all, gives an empty name and not a failure.
std::string FolderName(const LoadedRepository& loaded, std::uint32_t id) {
  const Folder* folder = loaded.repository ? loaded.repository->FindFolder(id) : nullptr;
  return folder ? folder->name : std::string();
}

// The 1 returned means that a folder was chosen. Where Browse returns 0 itself, it has written
// neither the ID nor the name.
std::uint8_t Choose(std::uint32_t id, const std::string& text, std::uint32_t* idOut, char* name) {
  if (idOut != nullptr) *idOut = id;
  PutText(name, tcabi::kBrowseNameSize, text);
  return 1;
}

// Three sources are asked in turn, and the first that has an answer decides: the TCSIM_BROWSE
// variable, the repository's own `browse` entry, then the dialog.
std::uint8_t Browse(const char16_t* caption, std::uint32_t* id, char* name) {
  LoadedRepository loaded = CurrentRepository(kThisLibraryKeeps);
  // An empty variable counts as unset. This comes before the test for a repository, so an ID given
  // here is answered even when none could be loaded, with an empty name.
  if (std::optional<std::string> env = platform::GetEnv("TCSIM_BROWSE"); env && !env->empty()) {
    std::optional<std::uint32_t> chosen = ParseFolderId(*env);
    if (!chosen) return 0;  // "cancel", or nothing that names a folder
    return Choose(*chosen, FolderName(loaded, *chosen), id, name);
  }
  if (!loaded.repository) return 0;
  const Repository& repo = *loaded.repository;
  if (repo.browse) {
    if (repo.browse->cancel) return 0;
    // A text given in the repository wins over the folder's name, even when it is empty. The ID
    // need not belong to a known folder.
    return Choose(repo.browse->id, repo.browse->text.value_or(FolderName(loaded, repo.browse->id)),
                  id, name);
  }
  std::vector<std::string> paths;
  // One path for each folder, in the same order: the index that the dialog returns is used below
  // as a position in repo.folders.
  for (const Folder& folder : repo.folders) paths.push_back(folder.path);
  std::optional<std::size_t> index = ShowBrowseDialog(caption != nullptr ? caption : u"", paths);
  if (!index) return 0;
  const Folder& folder = repo.folders[*index];
  return Choose(folder.id, folder.name, id, name);
}
#endif

}  // namespace

// The three arguments are ignored. An injected code of 0 counts as no injected error, so the
// session is still opened.
TCSIM_EXPORT std::int32_t TC_STDCALL TCVcsInitialize(std::int32_t, std::int32_t, std::int32_t) {
  return CallWithoutThrowing(kLoadFailed, [] {
    LoadedRepository loaded = CurrentRepository(kThisLibraryKeeps);
    if (!loaded.repository) return kLoadFailed;
    // A refused initialization holds no session.
    if (auto code = loaded.repository->errors.initialize; code && *code != 0) return *code;
    SessionError().clear();
    return OpenSession(loaded.folder, loaded.repository->maxSessions, SessionError());
  });
}
TCSIM_CHECK_SIGNATURE(TCVcsInitialize, TCVcsInitializeFn);

#ifndef TCSIM_NO_BROWSE
// Only the caption and the two outputs are used. An exception gives 0, the same answer as a
// cancelled choice.
TCSIM_EXPORT std::uint8_t TC_STDCALL TCBrowseFolder(const char16_t* caption, const char16_t*,
                                                    const char16_t*, std::uint16_t,
                                                    std::uint32_t* id, char* name, std::uint8_t) {
  return CallWithoutThrowing(std::uint8_t{0}, [&] { return Browse(caption, id, name); });
}
TCSIM_CHECK_SIGNATURE(TCBrowseFolder, TCBrowseFolderFn);
#endif

TCSIM_EXPORT std::int32_t TC_STDCALL TCVcsCurrentUserName(char* buffer) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository(kThisLibraryKeeps);
    if (!loaded.repository) return kLoadFailed;
    // Unlike in TCVcsInitialize, an injected 0 is returned at once too, and the buffer is then
    // left unwritten.
    if (auto code = loaded.repository->errors.currentUserName) return *code;
    PutText(buffer, tcabi::kUserNameSize, loaded.repository->user);
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCVcsCurrentUserName, TCVcsCurrentUserNameFn);

TCSIM_EXPORT std::int32_t TC_STDCALL TCVcsCurrentConnection(char* buffer) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository(kThisLibraryKeeps);
    if (!loaded.repository) return kLoadFailed;
    if (auto code = loaded.repository->errors.currentConnection) return *code;
    PutText(buffer, tcabi::kConnectionSize, loaded.repository->connection);
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCVcsCurrentConnection, TCVcsCurrentConnectionFn);

// The views go out as one text with a carriage return between names: "Default" and "Test" become
// "Default\rTest". No views give an empty text. `index` may be null.
TCSIM_EXPORT std::int32_t TC_STDCALL TCVcsGetViews(char* buffer, std::int32_t* index) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    LoadedRepository loaded = CurrentRepository(kThisLibraryKeeps);
    if (!loaded.repository) return kLoadFailed;
    std::string joined;
    const std::vector<std::string>& views = loaded.repository->views;
    for (std::size_t i = 0; i < views.size(); ++i) {
      if (i > 0) joined += '\r';
      joined += views[i];
    }
    PutText(buffer, tcabi::kViewsSize, joined);
    if (index != nullptr) *index = loaded.repository->activeView;
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCVcsGetViews, TCVcsGetViewsFn);

// A failed load is no reason to return early here: ErrorText gets the whole load result, with or
// without a repository, along with the session's text.
TCSIM_EXPORT std::int32_t TC_STDCALL TCVcsErrorString(std::int32_t code, char* buffer) {
  return CallWithoutThrowing(kLoadFailed, [&] {
    PutText(buffer, tcabi::kErrorStringSize,
            ErrorText(code, CurrentRepository(kThisLibraryKeeps), SessionError()));
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCVcsErrorString, TCVcsErrorStringFn);

TCSIM_EXPORT std::int32_t TC_STDCALL TCVcsRelease() {
  return CallWithoutThrowing(kLoadFailed, [] {
    ForgetRepository();
    CloseSession();
    return 0;
  });
}
TCSIM_CHECK_SIGNATURE(TCVcsRelease, TCVcsReleaseFn);

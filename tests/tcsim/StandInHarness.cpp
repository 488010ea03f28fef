#include "tests/tcsim/StandInHarness.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/Text.h"

namespace tcsim_test {

namespace {

// A name that the library does not export stays a null pointer here and raises no error. The test
// of the library variant without the browse entry point relies on that, so a caller that may meet
// such a variant has to check the pointer before calling it.
template <typename Fn>
Fn Bind(const platform::Library& library, const char* name) {
  return reinterpret_cast<Fn>(library.Symbol(name));
}

// Unlike a missing symbol, a missing library ends the construction of `Client` at once, with the
// loader's own reason in the message.
platform::Library LoadOrThrow(const std::string& path) {
  std::string error;
  platform::Library library = platform::Library::Load(path, error);
  if (!library.IsLoaded()) throw std::runtime_error("cannot load " + path + ": " + error);
  return library;
}

// Marks the callback that the stand-in must hand back untouched.
int callbackToken;

// `Item` must be the type that the enumeration was started with, since `userData` arrives as a
// bare pointer and the cast cannot check it. The item is stored before the limit is tested, so the
// one answered with false is kept too: with `stopAfter` 2 the first item gives 1 < 2, true, and
// the second 2 < 2, false, leaving two items. A limit of 0 would still collect one.
template <typename Item>
bool Accept(void* callback, void* userData, Item item) {
  auto* e = static_cast<Enumerated<Item>*>(userData);
  // The flag is cleared but not set again, so one wrong pointer among many calls still shows at
  // the end.
  if (callback != &callbackToken) e->callbackPassedThrough = false;
  e->items.push_back(std::move(item));
  return e->items.size() < e->stopAfter;
}

// Null becomes a visible marker, so a test that expects "" also proves that the library passed a
// real, empty string.
std::string Text(const char* s) { return s ? s : "<null>"; }

// The adapters must keep the calling convention and the parameter order of the interface's
// callback types. They copy the texts into strings, so the items do not depend on the library's
// buffers after the call.
std::uint8_t TC_STDCALL FolderAdapter(void* cb, void* ud, const char* name, const char* path,
                                      const char* local, std::uint32_t id, std::uint32_t parent,
                                      std::int32_t folders, std::int32_t files) {
  return Accept(cb, ud,
                FolderItem{Text(name), Text(path), Text(local), id, parent, folders, files});
}

std::uint8_t TC_STDCALL FileAdapter(void* cb, void* ud, const char* name, const char* local,
                                    const char* lockedBy, std::uint32_t id, std::uint32_t parent,
                                    std::uint32_t ancestor, std::int32_t modified,
                                    std::int32_t timestamp, std::int32_t size,
                                    std::int32_t revisions, std::int32_t shares,
                                    std::int32_t status, std::uint8_t isVirtual,
                                    std::uint8_t frozen) {
  return Accept(cb, ud,
                FileItem{Text(name), Text(local), Text(lockedBy), id, parent, ancestor, modified,
                         timestamp, size, revisions, shares, status, isVirtual, frozen});
}

std::uint8_t TC_STDCALL RevisionAdapter(void* cb, void* ud, const char* name, const char* author,
                                        const char* comments, const char* lockedBy,
                                        std::uint32_t id, std::uint32_t parent,
                                        std::int32_t modified, std::int32_t timestamp,
                                        std::int32_t compressed, std::int32_t original,
                                        std::int32_t crc, std::int32_t verCount,
                                        std::int32_t promoCount) {
  return Accept(cb, ud,
                RevisionItem{Text(name), Text(author), Text(comments), Text(lockedBy), id, parent,
                             modified, timestamp, compressed, original, crc, verCount, promoCount});
}

std::uint8_t TC_STDCALL LabelAdapter(void* cb, void* ud, std::int32_t type, const char* name,
                                     const char* comments, std::uint32_t id,
                                     std::int32_t timestamp) {
  return Accept(cb, ud, LabelItem{type, Text(name), Text(comments), id, timestamp});
}

}  // namespace

Client::Client(const std::string& folder) {
  std::string dir = folder.empty() ? testing_support::BinDir() : folder;
  main = LoadOrThrow(testing_support::Join(dir, "GPVMain.Dll"));
  core = LoadOrThrow(testing_support::Join(dir, "GPVCCore.Dll"));
  initialize = Bind<TCVcsInitializeFn>(main, "TCVcsInitialize");
  browseFolder = Bind<TCBrowseFolderFn>(main, "TCBrowseFolder");
  currentUserName = Bind<TCVcsCurrentUserNameFn>(main, "TCVcsCurrentUserName");
  currentConnection = Bind<TCVcsCurrentConnectionFn>(main, "TCVcsCurrentConnection");
  getViews = Bind<TCVcsGetViewsFn>(main, "TCVcsGetViews");
  errorString = Bind<TCVcsErrorStringFn>(main, "TCVcsErrorString");
  release = Bind<TCVcsReleaseFn>(main, "TCVcsRelease");
  enumFolders = Bind<TCDVcsEnumFoldersFn>(core, "TCDVcsEnumFolders");
  enumFiles = Bind<TCDVcsEnumFilesFn>(core, "TCDVcsEnumFiles");
  enumRevisions = Bind<TCDVcsEnumRevisionsFn>(core, "TCDVcsEnumRevisions");
  enumLabels = Bind<TCDVcsEnumLabelsFn>(core, "TCDVcsEnumLabels");
  checkOutFile = Bind<TCDVcsCheckOutFileFn>(core, "TCDVcsCheckOutFile");
}

// The text is read up to its first zero byte. The buffer has the full size that the interface sets
// for error texts, because the entry point is given no length.
std::string Client::ErrorString(std::int32_t code) {
  std::vector<char> buffer(tcabi::kErrorStringSize, '\0');
  errorString(code, buffer.data());
  return buffer.data();
}

Enumerated<FolderItem> EnumFolders(Client& c, std::uint32_t root, std::size_t stopAfter) {
  Enumerated<FolderItem> e;
  e.stopAfter = stopAfter;
  // `e` lives on this stack frame, so the adapter may use its address during the call but not
  // after it. The adapter has to be the one for this item type; the three functions below follow
  // the same pattern.
  e.code = c.enumFolders(root, &callbackToken, &e, FolderAdapter, 1);
  return e;
}

Enumerated<FileItem> EnumFiles(Client& c, std::uint32_t root, std::size_t stopAfter) {
  Enumerated<FileItem> e;
  e.stopAfter = stopAfter;
  e.code = c.enumFiles(root, &callbackToken, &e, FileAdapter, 1);
  return e;
}

Enumerated<RevisionItem> EnumRevisions(Client& c, std::uint32_t file, std::size_t stopAfter) {
  Enumerated<RevisionItem> e;
  e.stopAfter = stopAfter;
  e.code = c.enumRevisions(file, &callbackToken, &e, RevisionAdapter);
  return e;
}

Enumerated<LabelItem> EnumLabels(Client& c, std::size_t stopAfter) {
  Enumerated<LabelItem> e;
  e.stopAfter = stopAfter;
  e.code = c.enumLabels(0, 0, 1, &callbackToken, &e, LabelAdapter);
  return e;
}

// Comments and Extra are filled to the last byte and so hold no terminator, while the other two
// start as zeros. `info` points into this record's own vectors, so the record must outlive each
// use of `info`, and a copy of it would still point at the buffers of the original.
CheckOutRecord::CheckOutRecord(const std::string& rev, const std::string& local, bool overwrite)
    : comments(tcabi::kCheckOutCommentsSize, 'C'),
      extra(tcabi::kCheckOutExtraSize, 'E'),
      revision(tcabi::kCheckOutRevisionSize, '\0'),
      localPath(tcabi::kCheckOutLocalPathSize, '\0') {
  // A text as long as its buffer is refused as well: at most size - 1 bytes are copied, so that
  // one of the zeros remains as the terminator.
  if (rev.size() >= revision.size() || local.size() >= localPath.size()) {
    throw std::runtime_error("check-out text too long for its buffer");
  }
  std::memcpy(revision.data(), rev.data(), rev.size());
  std::memcpy(localPath.data(), local.data(), local.size());
  info.Comments = comments.data();
  info.Extra = extra.data();
  info.Revision = revision.data();
  info.LocalPath = localPath.data();
  info.VersionID = 77;
  info.AssignVersionID = 77;
  info.Overwrite = overwrite ? 1 : 0;
  info.Flags = 1;
}

std::string FixturePath(const std::string& name) {
  return testing_support::SourcePath("tests/fixtures/" + name);
}

// The probe is a u with umlaut and a euro sign. The euro is what tells CP1252 from Latin-1, which
// has the same byte FC for the umlaut but no euro sign at all.
bool AnsiIsCp1252() { return platform::Utf8ToAnsi("\xC3\xBC\xE2\x82\xAC") == "\xFC\x80"; }

// The earlier override is destroyed before the next one is made, so two of them never exist
// together.
void StandInTest::Serve(const std::string& folder) {
  repositoryEnv.reset();
  repositoryEnv.emplace("TCSIM_REPOSITORY", folder);
}

// The counter gives each call within a test its own folder, "repository1", then "repository2", so
// an earlier repository stays on disk and can be served again. The folder is returned for tests
// that change its files later.
std::string StandInTest::ServeJson(const std::string& json) {
  std::string folder = scratch / ("repository" + std::to_string(++repositories_));
  std::filesystem::create_directory(std::filesystem::u8path(folder));
  testing_support::WriteFile(testing_support::Join(folder, "repository.json"), json);
  Serve(folder);
  return folder;
}

// A failure comes back as text such as "code -1", which lets a test compare one string for both
// outcomes.
std::string StandInTest::UserName() {
  std::vector<char> buffer(tcabi::kUserNameSize, '\0');
  std::int32_t code = client.currentUserName(buffer.data());
  return code == 0 ? std::string(buffer.data()) : "code " + std::to_string(code);
}

}  // namespace tcsim_test

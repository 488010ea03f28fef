// The stand-in client libraries as a test drives them: loaded from the build folder, entry
// points bound by the interface's own types, items collected by adapters of our own.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Library.h"
#include "tcclient/TCAbi.h"
#include "tests/support/TestSupport.h"

namespace tcsim_test {

struct Client {
  // Loads GPVMain.Dll and GPVCCore.Dll from `folder` (the build's bin folder by default).
  explicit Client(const std::string& folder = std::string());

  platform::Library main;
  platform::Library core;
  TCVcsInitializeFn initialize = nullptr;
  TCBrowseFolderFn browseFolder = nullptr;
  TCVcsCurrentUserNameFn currentUserName = nullptr;
  TCVcsCurrentConnectionFn currentConnection = nullptr;
  TCVcsGetViewsFn getViews = nullptr;
  TCVcsErrorStringFn errorString = nullptr;
  TCVcsReleaseFn release = nullptr;
  TCDVcsEnumFoldersFn enumFolders = nullptr;
  TCDVcsEnumFilesFn enumFiles = nullptr;
  TCDVcsEnumRevisionsFn enumRevisions = nullptr;
  TCDVcsEnumLabelsFn enumLabels = nullptr;
  TCDVcsCheckOutFileFn checkOutFile = nullptr;

  std::string ErrorString(std::int32_t code);
};

struct FolderItem {
  std::string name, path, local;
  std::uint32_t id, parent;
  std::int32_t folderCount, fileCount;
};
struct FileItem {
  std::string name, local, lockedBy;
  std::uint32_t id, parent, ancestor;
  std::int32_t modified, timestamp, compressedSize, revisionCount, shareCount, status;
  std::uint8_t isVirtual, frozen;
};
struct RevisionItem {
  std::string name, author, comments, lockedBy;
  std::uint32_t id, parent;
  std::int32_t modified, timestamp, compressedSize, originalSize, crc, verCount, promoCount;
};
struct LabelItem {
  std::int32_t type;
  std::string name, comments;
  std::uint32_t id;
  std::int32_t timestamp;
};

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// The items of one enumeration and its result code. `stopAfter` items are accepted, then the
// adapter answers false.
template <typename Item>
struct Enumerated {
  std::int32_t code = 0;
  std::vector<Item> items;
  std::size_t stopAfter = kAll;
  bool callbackPassedThrough = true;
};

Enumerated<FolderItem> EnumFolders(Client& c, std::uint32_t root, std::size_t stopAfter = kAll);
Enumerated<FileItem> EnumFiles(Client& c, std::uint32_t root, std::size_t stopAfter = kAll);
Enumerated<RevisionItem> EnumRevisions(Client& c, std::uint32_t file, std::size_t stopAfter = kAll);
Enumerated<LabelItem> EnumLabels(Client& c, std::size_t stopAfter = kAll);

// A check-out record with its four buffers, Comments and Extra filled with junk first.
struct CheckOutRecord {
  CheckOutRecord(const std::string& revision, const std::string& localPath, bool overwrite);
  std::vector<char> comments, extra, revision, localPath;
  TTCCheckOutInfo info{};
};

// The fixtures written by hand to the stand-in's format (tests/fixtures).
std::string FixturePath(const std::string& name);

// True where the ANSI code page is CP1252, which the fixtures' expected bytes assume.
bool AnsiIsCp1252();

// A test that serves one repository at a time through TCSIM_REPOSITORY, with TCSIM_BROWSE
// unset, and holds the two libraries.
class StandInTest : public ::testing::Test {
 protected:
  void Serve(const std::string& folder);
  // Writes repository.json into a new folder of the scratch folder and serves it.
  std::string ServeJson(const std::string& json);
  std::string UserName();

  testing_support::ScratchDir scratch;
  std::optional<testing_support::ScopedEnv> repositoryEnv;
  testing_support::ScopedEnv browseEnv{"TCSIM_BROWSE", std::nullopt};
  Client client;

 private:
  int repositories_ = 0;
};

}  // namespace tcsim_test

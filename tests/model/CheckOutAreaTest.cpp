#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "model/run/CheckOut.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::RecordingHost;
using testing_support::ScratchDir;

#ifndef _WIN32
// A file that nobody may delete, not even root, while the object lives: the immutable
// attribute of Linux file systems, set and cleared through chattr.
class UndeletableFile {
 public:
  explicit UndeletableFile(const std::string& path) : path_(path) {
    testing_support::WriteFile(path, "held");
    set_ = std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
  }
  ~UndeletableFile() { Release(); }
  UndeletableFile(const UndeletableFile&) = delete;
  UndeletableFile& operator=(const UndeletableFile&) = delete;
  bool Set() const { return set_; }
  void Release() {
    if (set_) std::system(("chattr -i '" + path_ + "'").c_str());
    set_ = false;
  }

 private:
  std::string path_;
  bool set_ = false;
};

// A run's data whose check-outs go to a scratch temporary directory, its lines recorded.
struct AreaRun {
  AreaRun() {
    data.host = &host;
    data.TempDir = temp.Path();
  }
  ScratchDir temp;
  RecordingHost host;
  TCallbackData data;
};

// A scanner holding a fresh file open is what makes this happen on Windows.
TEST(CheckOutArea, AFileThatCannotBeDeletedMovesTheCheckOutsToAFreshFolder) {
  AreaRun run;
  ScratchDir& temp = run.temp;
  RecordingHost& host = run.host;
  TCallbackData& data = run.data;
  {
    TCheckOutArea area(data);
    const std::string first = area.Folder().Path();
    UndeletableFile stuck(testing_support::Join(first, "main.c"));
    if (!stuck.Set()) GTEST_SKIP() << "this file system keeps no immutable attribute";
    area.Empty();
    const std::string fresh = area.Folder().Path();
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(platform::DirectoryExists(fresh));
    EXPECT_TRUE(platform::ListDirectory(fresh).empty());
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_NE(host.lines[0].find(first), std::string::npos) << host.lines[0];
    EXPECT_NE(host.lines[0].find("; going on in a fresh check-out folder"), std::string::npos)
        << host.lines[0];
    // Once the file lets go, the end of the run removes both folders.
    stuck.Release();
  }
  EXPECT_EQ(platform::ListDirectory(temp.Path()), std::vector<std::string>());
}

// Deleted beside the run, a product that cannot be deleted is said when the area is next
// used, as one deleted at once is said at once, and the check-outs go on in a fresh folder.
TEST(CheckOutArea, ProductsDeletedBesideTheRunAreGoneOrSaidWhenTheAreaSettles) {
  AreaRun run;
  run.data.Verbosity = 2;
  TCheckOutArea area(run.data);
  area.DeleteBeside();
  const std::string first = area.Folder().Path();
  const std::string taken = testing_support::Join(first, "main.h");
  testing_support::WriteFile(taken, "taken");
  UndeletableFile stuck(testing_support::Join(first, "main.c"));
  if (!stuck.Set()) GTEST_SKIP() << "this file system keeps no immutable attribute";
  EXPECT_TRUE(area.DeleteProduct(taken));
  EXPECT_TRUE(area.DeleteProduct(testing_support::Join(first, "main.c")));
  area.Settle();
  EXPECT_FALSE(platform::FileExists(taken));
  ASSERT_EQ(run.host.lines.size(), 2u);
  EXPECT_EQ(run.host.lines[0], "Failed to delete " + testing_support::Join(first, "main.c"));
  EXPECT_NE(run.host.lines[1].find("; going on in a fresh check-out folder"), std::string::npos)
      << run.host.lines[1];
  EXPECT_NE(area.Folder().Path(), first);
  area.Settle();  // said once
  EXPECT_EQ(run.host.lines.size(), 2u);
  stuck.Release();
}

// A folder left in the user's temporary directory once went without a word.
TEST(CheckOutArea, AFolderThatCannotBeRemovedIsNamedAtLevelZero) {
  AreaRun run;
  RecordingHost& host = run.host;
  TCallbackData& data = run.data;
  data.Verbosity = 0;
  std::string folder;
  std::optional<UndeletableFile> stuck;
  {
    TCheckOutArea area(data);
    folder = area.Folder().Path();
    stuck.emplace(testing_support::Join(folder, "main.c"));
    if (!stuck->Set()) GTEST_SKIP() << "this file system keeps no immutable attribute";
  }
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_EQ(host.lines[0].rfind("cannot remove folder '" + folder + "': ", 0), 0u) << host.lines[0];
  EXPECT_TRUE(host.lines[0].ends_with("; it is left behind")) << host.lines[0];
  stuck.reset();  // the scratch folder removes the rest
}
#endif

}  // namespace

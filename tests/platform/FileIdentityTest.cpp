/*
 * Checks when two path strings count as one file, against real files, hard links and symbolic
 * links in a scratch folder. SameFile gets relative, absolute and missing paths, and AbsolutePath
 * is checked both through it and by exact text. Relative spellings only mean something while an
 * InDirectory guard holds the working directory in the scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileIdentity.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;
using testing_support::WriteFile;

#ifdef _WIN32
constexpr bool kIgnoresCase = true;
#else
constexpr bool kIgnoresCase = false;
#endif

// Runs in `dir` for as long as it lives, so that relative paths are resolved there.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(fs::current_path()) {
    fs::current_path(fs::u8path(dir));
  }
  ~InDirectory() { fs::current_path(old_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path old_;
};

TEST(FileIdentity, PathsThatNameOneFile) {
  ScratchDir dir;
  WriteFile(dir / "a", "a");
  WriteFile(dir / "b", "b");
  // Has to exist, because POSIX systems resolve "sub/../a" by really entering "sub".
  fs::create_directory(fs::u8path(dir / "sub"));
  fs::create_hard_link(fs::u8path(dir / "a"), fs::u8path(dir / "hard"));
  // Declared after the scratch folder and so destroyed first: the process steps out before the
  // folder is removed, which Windows refuses for a current directory.
  InDirectory here(dir.Path());
  struct Case {
    std::string a;
    std::string b;
    bool same;
  };
  const std::vector<Case> cases = {
      {"a", "a", true},
      {"a", dir / "a", true},
      {"./a", "sub/../a", true},
      {"a", "hard", true},  // a hard link
      {"a", "b", false},
      {"A", "a", kIgnoresCase},
      {"missing", "./sub/../missing", true},
      {"missing", "sub/missing", false},
      {"missing", "a", false},
      {"a.new", "a", false},
  };
  for (const Case& c : cases) {
    // Asked in both orders, since the answer must not depend on which side is missing.
    EXPECT_EQ(platform::SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(platform::SameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
  }
}

#ifndef _WIN32
TEST(FileIdentity, LinksAreFollowed) {
  ScratchDir dir;
  WriteFile(dir / "a", "a");
  fs::create_directory(fs::u8path(dir / "sub"));
  // A relative link target is resolved from the link's own folder, so "a" needs no working
  // directory.
  fs::create_symlink("a", fs::u8path(dir / "link"));
  fs::create_directory_symlink("sub", fs::u8path(dir / "folder"));
  EXPECT_TRUE(platform::SameFile(dir / "a", dir / "link"));
  // Not there yet, but in one folder by two paths.
  EXPECT_TRUE(platform::SameFile(dir / "sub/new", dir / "folder/new"));
  EXPECT_FALSE(platform::SameFile(dir / "sub/new", dir / "folder/other"));
}
#endif

TEST(FileIdentity, AbsolutePathsStandAlone) {
  ScratchDir dir;
  InDirectory here(dir.Path());
  // Neither "x" nor "y" exists, so the dots must fold without looking at the disk.
  EXPECT_TRUE(platform::SameFile(platform::AbsolutePath("x/./y/../z"), dir / "x/z"));
#ifndef _WIN32
  EXPECT_EQ(platform::AbsolutePath("/a//b/./c/../d"), "/a/b/d");
  EXPECT_EQ(platform::AbsolutePath("/.."), "/");
#endif
}

}  // namespace

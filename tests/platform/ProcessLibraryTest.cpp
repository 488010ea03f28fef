/*
 * Exercises the process, path, environment and shared-library helpers against the running test
 * binary: its own path, cutting and joining paths, variables set and removed again, and a library
 * opened from the folder the binary lies in. The tests do not depend on one another, but the
 * loading test needs GPVMain.Dll to lie in BinDir() before it runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Files.h"
#include "platform/Library.h"
#include "platform/Process.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::BinDir;
using testing_support::Join;

TEST(ProcessTest, ExecutablePathNamesThisProgram) {
  const std::string path = platform::ExecutablePath();
  EXPECT_TRUE(platform::FileExists(path)) << path;
  // The name is fixed here, so renaming the test executable breaks this check.
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
  EXPECT_TRUE(platform::DirectoryExists(platform::FolderOf(path)));
}

TEST(ProcessTest, FolderOfCutsAtTheLastSeparator) {
  const std::string s(1, platform::PathSeparator());
  EXPECT_EQ(platform::FolderOf(s + "a" + s + "b" + s + "c.exe"), s + "a" + s + "b");
  EXPECT_EQ(platform::FolderOf("a" + s), "a");
  EXPECT_EQ(platform::FolderOf("name"), "");
}

// JoinPath adds its separator unconditionally and so doubles one that is already there.
// PathInFolder adds none after a folder that ends in one, and takes "/" as such on either
// platform.
TEST(ProcessTest, PathInFolderAddsOneSeparatorOnly) {
  const std::string s(1, platform::PathSeparator());
  EXPECT_EQ(platform::PathInFolder("a", "b.txt"), "a" + s + "b.txt");
  EXPECT_EQ(platform::PathInFolder("a" + s, "b.txt"), "a" + s + "b.txt");
  EXPECT_EQ(platform::PathInFolder("a/", "b.txt"), "a/b.txt");
  EXPECT_EQ(platform::JoinPath("a" + s, "b.txt"), "a" + s + s + "b.txt");
}

TEST(ProcessTest, EnvironmentVariables) {
  const std::string name = "VARNEL_PLATFORM_TEST_VARIABLE";
  platform::UnsetEnv(name);
  EXPECT_EQ(platform::GetEnv(name), std::nullopt);
  platform::SetEnv(name, "Wert äöü €");
  EXPECT_EQ(platform::GetEnv(name), "Wert äöü €");
  platform::SetEnv(name, "");
  EXPECT_EQ(platform::GetEnv(name), "");  // set, though empty
  platform::SetEnv(name, "plain");
  EXPECT_STREQ(std::getenv(name.c_str()), "plain");  // the C runtime sees it too
  platform::UnsetEnv(name);
  EXPECT_EQ(platform::GetEnv(name), std::nullopt);
  EXPECT_EQ(std::getenv(name.c_str()), nullptr);
}

TEST(LibraryTest, LoadsByPathAndFindsExports) {
  std::string error;
  platform::Library library = platform::Library::Load(Join(BinDir(), "GPVMain.Dll"), error);
  ASSERT_TRUE(library.IsLoaded()) << error;
  EXPECT_NE(library.Symbol("TCVcsInitialize"), nullptr);
  EXPECT_EQ(library.Symbol("NoSuchExport"), nullptr);

  platform::Library moved = std::move(library);
  // Reading the moved-from object is deliberate: a move must leave it unloaded, so that one object
  // alone owns the handle and the library is not released twice.
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_TRUE(moved.IsLoaded());
  moved.Unload();
  EXPECT_FALSE(moved.IsLoaded());
  EXPECT_EQ(moved.Symbol("TCVcsInitialize"), nullptr);
}

TEST(LibraryTest, FailedLoadGivesTheReason) {
  std::string error;
  platform::Library library = platform::Library::Load(Join(BinDir(), "no-such-library.Dll"), error);
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_FALSE(error.empty());
}

}  // namespace

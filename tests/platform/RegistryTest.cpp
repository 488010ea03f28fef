/*
 * Checks reading and writing of text values under the current user's registry root, through the
 * same calls on both platforms. The fixture gives each test a key path of its own and, off
 * Windows, points VARNEL_REGISTRY at a file in a scratch folder. Most tests create the key, open
 * it through RegistryKey and compare what another handle reads; the POSIX-only ones also compare
 * the file's text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "platform/Registry.h"
#include "tests/support/TestSupport.h"

namespace {

using platform::RegistryError;
using platform::RegistryKey;
using testing_support::ScopedEnv;
using testing_support::ScratchDir;

// A key of our own under the current user's root: on POSIX in a registry file of the
// test's own, on Windows in the real registry, removed afterwards.
class RegistryTest : public ::testing::Test {
 protected:
  // Only names the key; a test that needs it to exist must create it. The random number keeps runs
  // that share the real Windows registry out of each other's keys.
  void SetUp() override {
#ifndef _WIN32
    registryFile_ = scratch_ / "registry";
    registry_ = std::make_unique<ScopedEnv>("VARNEL_REGISTRY", registryFile_);
#endif
    key_ = "\\Software\\Varnel Tests\\Platform " + std::to_string(std::random_device{}());
  }
  // Runs while VARNEL_REGISTRY still points at the scratch file. The key may be absent by now,
  // because some tests never create it and one deletes it itself.
  void TearDown() override { platform::DeleteCurrentUserKeyForTests(key_); }

  // Stores a value that is not text, by the platform's own means.
  void WriteNumber(const std::string& name) {
#ifdef _WIN32
    // The key path contains spaces and is therefore quoted; the value name is not, so it must be a
    // single word.
    const std::string command =
        "reg add \"HKCU" + key_ + "\" /v " + name + " /t REG_DWORD /d 5 /f >NUL 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
#else
    // The line goes to the end of the file and so belongs to the last section there. Call this
    // right after creating the key, before another section can follow it.
    std::string text = testing_support::ReadFile(registryFile_);
    text += name + ":dword=5\n";
    testing_support::WriteFile(registryFile_, text);
#endif
  }

  // Declared before registry_, so that the environment is restored before the folder is removed.
  ScratchDir scratch_;
  std::string registryFile_;
  std::unique_ptr<ScopedEnv> registry_;
  std::string key_;
};

TEST_F(RegistryTest, MissingKeyDoesNotOpen) {
  EXPECT_FALSE(RegistryKey::OpenCurrentUser(key_));
  platform::CreateCurrentUserKeyForTests(key_);
  EXPECT_FALSE(RegistryKey::OpenCurrentUser(key_ + "\\Below"));
}

TEST_F(RegistryTest, TextValuesRoundTrip) {
  platform::CreateCurrentUserKeyForTests(key_);
  {
    auto key = RegistryKey::OpenCurrentUser(key_);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->ReadText("InstallDir"), "");  // missing value
    key->WriteText("InstallDir", "C:\\Programme\\Tëam Cohérence €\\");
    key->WriteText("Other", "");
    key->WriteText("InstallDir", "D:\\TC");  // replaces, does not add
  }
  // Key paths and value names ignore letter case, as Windows does.
  auto key =
      RegistryKey::OpenCurrentUser("\\SOFTWARE\\varnel tests" + key_.substr(key_.rfind('\\')));
  // The path above joins a respelled parent to the last part of key_, for example "\Platform 123"
  // with its backslash.
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadText("installdir"), "D:\\TC");
  EXPECT_EQ(key->ReadText("Other"), "");
  key->WriteText("INSTALLDIR", "E:\\");
  // A second handle reads the new text while the first is still open, so a write must reach the
  // store at once and not at closing.
  EXPECT_EQ(RegistryKey::OpenCurrentUser(key_)->ReadText("InstallDir"), "E:\\");
}

TEST_F(RegistryTest, ValueThatIsNotTextThrowsNamingKeyAndValue) {
  platform::CreateCurrentUserKeyForTests(key_);
  WriteNumber("Count");
  auto key = RegistryKey::OpenCurrentUser(key_);
  ASSERT_TRUE(key);
  try {
    key->ReadText("Count");
    // Reached only if ReadText returns; an exception of another type passes the handler below and
    // fails the test as well.
    FAIL() << "no RegistryError";
  } catch (const RegistryError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("'Count'"), std::string::npos) << message;
    EXPECT_NE(message.find(key_), std::string::npos) << message;
  }
}

TEST_F(RegistryTest, WriteToDeletedKeyThrows) {
  platform::CreateCurrentUserKeyForTests(key_);
  auto key = RegistryKey::OpenCurrentUser(key_);
  ASSERT_TRUE(key);
  platform::DeleteCurrentUserKeyForTests(key_);
  EXPECT_THROW(key->WriteText("InstallDir", "x"), RegistryError);
}

#ifndef _WIN32
TEST_F(RegistryTest, RegistryFileFormat) {
  testing_support::WriteFile(registryFile_,
                             "# hand-written\r\n"
                             "[\\Software\\Qsc\\Team Coherence]\r\n"
                             "InstallDir=/opt/tc/ with = sign \r\n"
                             "Path:expand_sz=%ProgramFiles%\\TC\n"
                             "Size:binary=00ff\n"
                             "\n"
                             "; another key\n"
                             "[\\Software\\Other\\Deep]\n"
                             "InstallDir=elsewhere\n");
  auto tc = RegistryKey::OpenCurrentUser("\\Software\\Qsc\\Team Coherence");
  ASSERT_TRUE(tc);
  // The line is cut at its first "=", the carriage return is dropped and the trailing blank is
  // kept.
  EXPECT_EQ(tc->ReadText("InstallDir"), "/opt/tc/ with = sign ");
  EXPECT_EQ(tc->ReadText("Path"), "%ProgramFiles%\\TC");  // as stored, not expanded
  EXPECT_THROW(tc->ReadText("Size"), RegistryError);
  EXPECT_TRUE(RegistryKey::OpenCurrentUser("\\Software\\Other"));  // a key below makes it exist
  // "Oth" is a prefix of the text "Other" but not a whole path component, so it must not count as
  // a parent key.
  EXPECT_FALSE(RegistryKey::OpenCurrentUser("\\Software\\Oth"));

  tc->WriteText("New", "1");
  // A colon in the name would read as the start of a type, so the expected line spells the type
  // out: "a:b:sz=colon".
  tc->WriteText("a:b", "colon");
  EXPECT_EQ(tc->ReadText("a:b"), "colon");
  EXPECT_THROW(tc->WriteText("x", "two\nlines"), RegistryError);
  const std::string text = testing_support::ReadFile(registryFile_);
  EXPECT_EQ(text,
            "# hand-written\n"
            "[\\Software\\Qsc\\Team Coherence]\n"
            "InstallDir=/opt/tc/ with = sign \n"
            "Path:expand_sz=%ProgramFiles%\\TC\n"
            "Size:binary=00ff\n"
            "New=1\n"
            "a:b:sz=colon\n"
            "\n"
            "; another key\n"
            "[\\Software\\Other\\Deep]\n"
            "InstallDir=elsewhere\n");
}

TEST_F(RegistryTest, DefaultFileLiesUnderXdgConfigHome) {
  ScopedEnv noFile("VARNEL_REGISTRY", std::nullopt);
  ScopedEnv config("XDG_CONFIG_HOME", scratch_.Path());
  platform::CreateCurrentUserKeyForTests(key_);
  RegistryKey::OpenCurrentUser(key_)->WriteText("InstallDir", "/x");
  EXPECT_NE(testing_support::ReadFile(scratch_ / "varnel/registry").find("InstallDir=/x"),
            std::string::npos);
  // TearDown runs after both overrides have ended and looks in the fixture's file, so the key in
  // this file must be deleted here.
  platform::DeleteCurrentUserKeyForTests(key_);
}
#endif

}  // namespace

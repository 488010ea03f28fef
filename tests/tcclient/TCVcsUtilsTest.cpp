/*
 * Runs the helpers that split client text into lines, complete a path with its separator and move
 * text in and out of the check-out record. Strings on the caller's side are UTF-8, while client
 * texts and record buffers hold code-page bytes, so the tests with non-ASCII text use fixtures
 * that set the code page before the test body runs. The separator test and the fresh-record tests
 * do not need that setting.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "tcclient/TCVcsUtils.h"
#include "tests/support/TestSupport.h"

namespace {

// The client's code page is CP1252 unless a test says otherwise (ignored on Windows).
class CodePage1252 : public ::testing::Test {
  testing_support::ScopedEnv codePage_{"VARNEL_CODEPAGE", "CP1252"};
};

struct LinesCase {
  const char* name;
  const char* text;
  std::vector<std::string> lines;
};

class ClientTextToLinesTest : public CodePage1252 {};

TEST_F(ClientTextToLinesTest, SplitsAtCarriageReturnsOnly) {
  // A CR ends a line rather than parting two, so "a\rb\r" gives two lines and no empty third. The
  // e of Grüße is written \x65 because a plain e after \xDF would be read as one more hex digit.
  const LinesCase cases[] = {
      {"final CR", "a\rb\r", {"a", "b"}},
      {"no final CR", "a\rb", {"a", "b"}},
      {"two CRs give an empty line", "a\r\rb", {"a", "", "b"}},
      {"lone CR", "\r", {""}},
      {"empty text", "", {}},
      {"LF stays in the next line", "a\r\nb", {"a", "\nb"}},
      {"each byte through the code page", "Gr\xFC\xDF\x65 \x80\r\xC4", {"Grüße €", "Ä"}},
  };
  for (const LinesCase& c : cases) {
    // Entries from before must vanish, even for the empty text, which adds no line of its own.
    std::vector<std::string> lines = {"left over", "from before"};
    ClientTextToLines(c.text, lines);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(AddTrailingBackslashTest, AppendsTheSeparatorOnce) {
  const std::string sep(1, platform::PathSeparator());
  const struct {
    std::string path, expected;
  } cases[] = {
      {"", sep},
      {"dir", "dir" + sep},
      {"dir" + sep, "dir" + sep},
      {"a" + sep + "b", "a" + sep + "b" + sep},
  };
  for (const auto& c : cases) EXPECT_EQ(AddTrailingBackslash(c.path), c.expected) << c.path;
}

TEST(CheckOutInfoTest, FreshRecordIsEmptyZeroAndFalse) {
  CheckOutInfoHolder info;
  for (const char* buffer : {info->Comments, info->Extra, info->Revision, info->LocalPath}) {
    // Checked first, because the next line reads through the pointer.
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer[0], '\0');
  }
  EXPECT_EQ(info->VersionID, 0u);
  EXPECT_EQ(info->AssignVersionID, 0u);
  EXPECT_EQ(info->Overwrite, 0);
  EXPECT_EQ(info->Lock, 0);
  EXPECT_EQ(info->Flags, 0u);
  // The buffers really have their interface sizes (ASan reports a short one).
  std::memset(info->Comments, 'c', 65536);
  std::memset(info->Extra, 'e', 65536);
  std::memset(info->Revision, 'r', 255);
  std::memset(info->LocalPath, 'l', 512);
}

TEST(CheckOutInfoTest, FreeingNullDoesNothing) { FreeCheckOutInfo(nullptr); }

class CheckOutTextTest : public CodePage1252 {};

TEST_F(CheckOutTextTest, FitsByCodePageBytesNotUtf8Bytes) {
  CheckOutInfoHolder info;
  // 254 umlauts are 508 UTF-8 bytes but 254 code-page bytes: they fit the 255-byte buffer.
  std::string umlauts;
  for (int i = 0; i < 254; ++i) umlauts += "ü";
  ASSERT_TRUE(SetCheckOutText(info->Revision, 255, umlauts));
  EXPECT_EQ(std::strlen(info->Revision), 254u);
  EXPECT_EQ(CheckOutText(info->Revision), umlauts);

  // One more does not fit with its zero, and the buffer keeps what it had.
  EXPECT_FALSE(SetCheckOutText(info->Revision, 255, umlauts + "x"));
  EXPECT_EQ(CheckOutText(info->Revision), umlauts);

  ASSERT_TRUE(SetCheckOutText(info->LocalPath, 512, "C:\\Bäume\\€"));
  // One byte per character: ä is E4 and € is 80 in CP1252.
  EXPECT_STREQ(info->LocalPath, "C:\\B\xE4ume\\\x80");
  EXPECT_EQ(CheckOutText(nullptr), "");
}

}  // namespace

/*
 * Checks the text lines that carry check-out requests, answers and session reports to and from a
 * worker. Fields are separated by tabs and a message is one line, so tabs, line ends and
 * backslashes inside a field must be escaped. The writers end a line with a line feed, which the
 * tests cut off because the readers take the line without it.
 */
#include <gtest/gtest.h>

#include "model/run/CheckOutWire.h"

namespace {

// Texts that a field may hold: what the escapes are for, and what looks like an escape.
const char* const kAwkwardTexts[] = {"",       "plain", "tab\there", "line\nend", "cr\r",
                                     "back\\", "\\t",   "\\\\n",     "Größe €",   "a\tb\\c\nd"};

// The text stands both in a middle field and at the end of the last one, where a lost character
// would show differently. The file ID is the largest 32-bit value.
TEST(CheckOutWire, RequestsRoundTripEveryAwkwardText) {
  for (const char* text : kAwkwardTexts) {
    const TCheckOutRequest sent{4294967295u, 7, text, std::string("/tmp/") + text};
    const std::string line = RequestLine(sent);
    ASSERT_EQ(line.find('\n'), line.size() - 1) << text;
    const auto read = ReadRequestLine(line.substr(0, line.size() - 1));
    ASSERT_TRUE(read) << text;
    EXPECT_EQ(read->FileID, sent.FileID);
    EXPECT_EQ(read->RevisionID, sent.RevisionID);
    EXPECT_EQ(read->RevisionName, sent.RevisionName);
    EXPECT_EQ(read->Folder, sent.Folder);
  }
}

TEST(CheckOutWire, AnswersRoundTripCodesTextsAndEntries) {
  // The smallest 32-bit int is written as a subtraction because 2147483648 does not fit an int.
  TCheckOutAnswer sent{-2147483647 - 1, "Too many\tsessions\n", 5122, {}};
  // Entries alternate between file and not file, starting with a file at index 0.
  for (const char* text : kAwkwardTexts)
    sent.Entries.push_back({text, sent.Entries.size() % 2 == 0});
  const std::string line = AnswerLine(sent);
  const auto read = ReadAnswerLine(line.substr(0, line.size() - 1));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Code, sent.Code);
  EXPECT_EQ(read->ErrorText, sent.ErrorText);
  EXPECT_EQ(read->RevisionID, sent.RevisionID);
  ASSERT_EQ(read->Entries.size(), sent.Entries.size());
  for (std::size_t i = 0; i < sent.Entries.size(); ++i) {
    EXPECT_EQ(read->Entries[i].name, sent.Entries[i].name);
    EXPECT_EQ(read->Entries[i].isFile, sent.Entries[i].isFile);
  }
}

TEST(CheckOutWire, SessionLinesSayStartedOrWhy) {
  // An empty text means that the session started. It must read back as an empty string, which
  // differs from the no-value result for a broken line.
  for (const std::string failure : {"", "TCVcsInitialize(): -6 Too many sessions"}) {
    const std::string line = SessionLine(failure);
    EXPECT_EQ(ReadSessionLine(line.substr(0, line.size() - 1)), failure);
  }
}

// What a worker that died mid-line or went wrong may leave: never taken for a message.
TEST(CheckOutWire, BrokenLinesAreNoMessages) {
  // Every line goes to all three readers, so each must also refuse the other kinds. Missing
  // fields, a negative ID, an unknown escape and a lone backslash at the end are all refused.
  const char* const broken[] = {
      "",
      "checked-out",
      "checked-out\t0\t1\t\t1",           // an entry counted but missing
      "checked-out\t0\t1\t\t1\tx\tname",  // an entry of no kind
      "checked-out\tzero\t1\t\t0",
      "checked-out\t0\t1\tbad escape \\q\t0",
      "checked-out\t0\t1\tcut \\",
      "check-out\t1\t2\tname",
      "check-out\t-1\t2\tname\tfolder",
      "session",
  };
  for (const char* line : broken) {
    EXPECT_FALSE(ReadAnswerLine(line)) << line;
    EXPECT_FALSE(ReadRequestLine(line)) << line;
    EXPECT_FALSE(ReadSessionLine(line)) << line;
  }
}

}  // namespace

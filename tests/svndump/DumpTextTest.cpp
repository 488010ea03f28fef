/*
 * Checks the text pieces a dump is made of: property blocks, dates, log texts, path segments and
 * tag names, and also the name matching used for checked-out files. The tests are tables of input
 * and expected output run through one function. The exceptions are the tag names, where a single
 * object remembers earlier results and the order of the rows matters, and the property blocks,
 * where a record collects entries and then renders them. Dates are built with PackTime, which does
 * no checking, so that FormatSvnDate can be given impossible ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "model/plan/Names.h"
#include "model/run/CheckOut.h"
#include "svndump/DumpText.h"
#include "svndump/Nodes.h"
#include "tests/svndump/DumpFixtures.h"

namespace {

using svndump_test::PackTime;
using Props = std::vector<std::pair<std::string, std::string>>;

// A fresh record for each call, so no property carries over from one case to the next.
std::string Block(const Props& props) {
  TSVNPropertyRecord record;
  for (const auto& [key, value] : props) record.AddProperty(key, value);
  std::string text;
  record.GetPropsText(text);
  return text;
}

TEST(PropertyBlock, ExamplesHaveTheirExactBytes) {
  const std::string date = "2008-03-14T09:30:42.0Z";
  struct Case {
    Props props;
    std::string expected;
  };
  // The size checks below pick the first five cases by index, so new cases belong at the end. In
  // the UTF-8 case the literals are split before "e" because a hex escape takes in every hex digit
  // that follows, and "e" is one.
  const std::vector<Case> cases = {
      {{{"svn:log", "Fix"}, {"svn:author", "dev1"}, {"svn:date", date}},
       "K 7\nsvn:log\nV 3\nFix\nK 10\nsvn:author\nV 4\ndev1\nK 8\nsvn:date\nV 22\n" + date +
           "\nPROPS-END\n"},
      {{{"svn:date", date}}, "K 8\nsvn:date\nV 22\n" + date + "\nPROPS-END\n"},
      {{{"svn:mime-type", "image/png"}}, "K 13\nsvn:mime-type\nV 9\nimage/png\nPROPS-END\n"},
      {{{"svn:log", "Release"}, {"svn:date", date}},
       "K 7\nsvn:log\nV 7\nRelease\nK 8\nsvn:date\nV 22\n" + date + "\nPROPS-END\n"},
      {{}, "PROPS-END\n"},
      // An empty value leaves its property out altogether.
      {{{"svn:log", ""}, {"svn:author", "dev1"}}, "K 10\nsvn:author\nV 4\ndev1\nPROPS-END\n"},
      // Lengths count UTF-8 bytes: five characters, two of them outside ASCII.
      {{{"svn:log",
         "Gr\xC3\xBC\xC3\x9F"
         "e"}},
       "K 7\nsvn:log\nV 7\nGr\xC3\xBC\xC3\x9F"
       "e\nPROPS-END\n"},
      // The same key twice is stored twice, in the order added.
      {{{"svn:log", "a"}, {"svn:log", "b"}},
       "K 7\nsvn:log\nV 1\na\nK 7\nsvn:log\nV 1\nb\nPROPS-END\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Block(c.props), c.expected);
  // These sizes are what a dump announces as Prop-content-length. For the second case: 4 + 9 + 5 +
  // 23 bytes for the date property and 10 for the end line make 51.
  EXPECT_EQ(Block(cases[0].props).size(), 96u);
  EXPECT_EQ(Block(cases[1].props).size(), 51u);
  EXPECT_EQ(Block(cases[2].props).size(), 43u);
  EXPECT_EQ(Block(cases[3].props).size(), 75u);
  EXPECT_EQ(Block(cases[4].props).size(), 10u);
}

// An empty key raises, whereas an empty value just leaves the property out.
TEST(PropertyBlock, ClearEmptiesAndRejectsEmptyKey) {
  TSVNPropertyRecord record;
  record.AddProperty("svn:log", "x");
  record.Clear();
  std::string text;
  record.GetPropsText(text);
  EXPECT_EQ(text, "PROPS-END\n");
  EXPECT_THROW(record.AddProperty("", "x"), std::invalid_argument);
}

TEST(FormatSvnDate, ValidTimestamps) {
  // The odd second in the last case is lost in packing, where 43 / 2 is stored as 21 and read back
  // as 42. The year 2000 is a leap year because it divides by 400.
  const std::vector<std::pair<std::int32_t, std::string>> cases = {
      {PackTime(2008, 3, 14, 9, 30, 42), "2008-03-14T09:30:42.0Z"},
      {PackTime(1980, 1, 1), "1980-01-01T00:00:00.0Z"},
      {PackTime(2008, 2, 29, 23, 59, 58), "2008-02-29T23:59:58.0Z"},
      {PackTime(2000, 2, 29), "2000-02-29T00:00:00.0Z"},
      // The top bit set: year 2044 and later, a negative signed value.
      {PackTime(2107, 12, 31, 12, 0, 0), "2107-12-31T12:00:00.0Z"},
      {PackTime(2008, 3, 14, 9, 30, 43), "2008-03-14T09:30:42.0Z"},
  };
  for (const auto& [timestamp, expected] : cases) {
    EXPECT_EQ(FormatSvnDate(TPackedTime(timestamp)), expected);
    EXPECT_EQ(expected.size(), 22u);
  }
}

TEST(FormatSvnDate, FieldsOutOfRangeRaise) {
  // Each bad field still fits its bits, so it reaches the formatter unchanged: the month can hold
  // up to 15, the hours 31 and the minutes 63. The last case sets the two-second count to 30
  // directly, which reads as 60 seconds.
  const std::int32_t cases[] = {
      0,                                // month 0, day 0
      PackTime(2008, 13, 1),            // month 13
      PackTime(2008, 4, 31),            // beyond the month's end
      PackTime(1981, 2, 29),            // no leap year
      PackTime(2100, 2, 29),            // century, no leap year
      PackTime(2008, 3, 14, 24, 0, 0),  // hours
      PackTime(2008, 3, 14, 9, 60, 0),  // minutes
      PackTime(2008, 3, 14) | 30,       // seconds 60
  };
  for (std::int32_t timestamp : cases) {
    EXPECT_THROW(FormatSvnDate(TPackedTime(timestamp)), InvalidDateError) << timestamp;
  }
}

// Subversion refuses an svn:log holding CR; comments typed on Windows hold CR LF.
TEST(NormalizeLogText, CarriageReturnsInLogTextBecomeLineFeeds) {
  // A CR LF pair becomes one line feed and a CR without a following LF becomes one of its own. So
  // "a\r\r\nb" gives two line feeds, and "a\n\rb" does as well, because LF CR is not a pair.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},           {"plain", "plain"},     {"a\r\nb", "a\nb"},
      {"a\rb", "a\nb"},   {"a\r\r\nb", "a\n\nb"}, {"a\n\rb", "a\n\nb"},
      {"end\r", "end\n"}, {"\r\n\r\n", "\n\n"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NormalizeLogText(text), expected);
}

TEST(SafePathSegment, SlashesControlCharactersAndDotNamesBecomeUnderscores) {
  // The name with a NUL is built with an explicit length, since a plain literal would end at the
  // NUL. C2 85 is one control character in two bytes and yields one underscore. Only the exact
  // names "." and ".." are replaced, so "..." stays.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.txt", "plain.txt"},
      {"a/b", "a_b"},
      {"tab\there", "tab_here"},
      {std::string("nul\0x", 5), "nul_x"},
      {"del\x7F", "del_"},
      {"c1\xC2\x85x", "c1_x"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},  // letters outside ASCII stay
      {"back\\slash", "back\\slash"},
      {"", "_"},
      {".", "_"},
      {"..", "_"},
      {"...", "..."},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(SafePathSegment(name), expected);
}

// Git refuses a tree that holds its own folder's name; Subversion does not care.
TEST(SafePathSegment, GitsOwnFolderNameIsMadeSafeForGitOnly) {
  // Windows ignores trailing dots and spaces and may give .git the short name GIT~1, so these
  // spellings can reach the same folder. Case is ignored in the match but kept in the result.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {".git", "_git"},   {".GIT", "_GIT"},   {".Git. .", "_Git. ."},
      {"git~1", "git_1"}, {"GIT~1", "GIT_1"}, {".gitignore", ".gitignore"},
      {"git", "git"},     {"x.git", "x.git"}, {"git~2", "git~2"},
      {"..git", "..git"},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(SafePathSegment(name, TNameRule::Git), expected) << name;
    // Without the Git rule the same names pass through unchanged.
    EXPECT_EQ(SafePathSegment(name), name) << name;
  }
}

// Label names become path segments below tags/; two labels must not land on one path.
TEST(TagNames, OddAndDuplicateLabelNamesGetDistinctSafeNames) {
  TTagNames names;
  // The rows depend on each other, because Take remembers the names it has handed out and compares
  // them without regard to case. "rel_1" became "rel_1-2", so a label really called "rel_1-2" has
  // to become "rel_1-2-2". The names "", "." and ".." all turn into "_" and are then numbered
  // apart.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"REL_1", "REL_1"},
      {"rel_1", "rel_1-2"},
      {"Rel_1", "Rel_1-3"},
      {"a/b", "a_b"},
      {"a_b", "a_b-2"},
      {"", "_"},
      {".", "_-2"},
      {"..", "_-3"},
      {"line\nbreak", "line_break"},
      {"rel_1-2", "rel_1-2-2"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89-2"},  // case of letters outside ASCII too
  };
  for (const auto& [label, expected] : cases) EXPECT_EQ(names.Take(label), expected) << label;
}

TEST(CheckOutNames, EntriesSharingTheNamesBeginning) {
  struct Case {
    std::string file, entry;
    bool matches;
  };
  // The entry must begin with the file's name up to its last dot, ignoring case. For
  // "archive.tar.gz" that is "archive.tar", so "archive.zip" fails; "Makefile" has no dot and
  // counts whole. For ".profile" nothing stands before the dot, so any entry matches.
  const std::vector<Case> cases = {
      {"index.htm", "index.htm", true},        {"index.htm", "INDEX.HTM", true},
      {"index.htm", "index.css", true},        {"index.htm", "indexes.txt", true},
      {"index.htm", "inde.htm", false},        {"Makefile", "Makefile", true},
      {"Makefile", "makefile.bak", true},      {"Makefile", "Make", false},
      {"archive.tar.gz", "archive.tar", true}, {"archive.tar.gz", "archive.zip", false},
      {".profile", "anything", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesCheckOutName(c.file, c.entry), c.matches) << c.file << " " << c.entry;
  }
  // Here the whole name must match, extension included, and only case may differ.
  EXPECT_TRUE(IsCheckedOutFileItself("index.htm", "INDEX.Htm"));
  EXPECT_FALSE(IsCheckedOutFileItself("index.htm", "index.css"));
  EXPECT_FALSE(IsCheckedOutFileItself("index.htm", "index.ht"));
}

}  // namespace

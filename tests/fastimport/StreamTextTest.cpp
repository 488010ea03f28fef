/*
 * Pins the exact text written for git fast-import: ref names, paths, identities, messages and
 * times. Tables pair an input with its expected output and run each row through one function; a
 * failing row prints its input. The tag name tests depend on the order of their calls, because a
 * TGitTagNames object remembers the names it has given out. The tagger test works on the process
 * environment, so it clears both variables before it starts and leaves them unset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fastimport/StreamText.h"
#include "platform/Process.h"
#include "tests/svndump/DumpFixtures.h"

namespace {

using svndump_test::PackTime;

struct Case {
  std::string given;
  std::string expected;
};

// Each result is a name that git check-ref-format takes as refs/tags/<name>.
TEST(GitRefName, NamesBecomeValidRefNames) {
  // Only the offending character is replaced, and the rule looks at the result so far: in "a...b"
  // the second dot becomes "_", so the third no longer follows a dot and stays. In "x.lock." the
  // final dot becomes "_", after which the name no longer ends in ".lock" and that dot stays too.
  const std::vector<Case> cases = {
      {"v1.0", "v1.0"},
      {"Release 2", "Release_2"},
      {"a~b^c:d?e*f[g\\h", "a_b_c_d_e_f_g_h"},
      {"a..b", "a._b"},
      {"a...b", "a._.b"},
      {".hidden", "_hidden"},
      {"end.", "end_"},
      {"x.lock", "x_lock"},
      {"x.lock.", "x.lock_"},
      {"a@{b", "a@_b"},
      {"@", "_"},
      {"", "_"},
      {"tab\there\x7F", "tab_here_"},
      {"gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},  // UTF-8 stands
      {"HEAD", "HEAD"},
  };
  for (const Case& c : cases) EXPECT_EQ(GitRefName(c.given), c.expected) << c.given;
}

// Names that become equal, or differ only in letter case, are told apart in order.
TEST(GitRefName, TagNamesAreUnique) {
  TGitTagNames names;
  EXPECT_EQ(names.Take("a b"), "a_b");
  EXPECT_EQ(names.Take("a_b"), "a_b-2");
  // The count goes on across spellings that differ in case, while the tag keeps its own letters:
  // third holder, so "-3".
  EXPECT_EQ(names.Take("A:B"), "A_B-3");
  EXPECT_EQ(names.Take("v1"), "v1");
}

// A tag named like the branch would make "main" ambiguous to git; so would "Main" where refs
// are files that ignore letter case.
TEST(GitRefName, TagNamesLeaveTheBranchsName) {
  TGitTagNames names;
  // A fresh object already counts "main" as taken, so even the first tag of that name gets a
  // suffix.
  EXPECT_EQ(names.Take("main"), "main-2");
  EXPECT_EQ(names.Take("Main"), "Main-3");
  // The first call gave out "main-2", so a tag really named that needs a suffix of its own.
  EXPECT_EQ(names.Take("main-2"), "main-2-2");
  EXPECT_EQ(names.Take("mainline"), "mainline");
}

TEST(QuotedPath, OnlyPathsThatNeedItAreQuoted) {
  // A control character or a leading quote forces quoting; spaces, inner quotes and backslashes
  // alone do not. Once a path is quoted, its backslashes and quotes are escaped as well, and
  // control characters without a short escape become three octal digits: byte 0x07 gives \007.
  // UTF-8 bytes stay raw even inside quotes.
  const std::vector<Case> cases = {
      {"src/main.c", "src/main.c"},
      {"with space/and \"quotes\"", "with space/and \"quotes\""},
      {"back\\slash", "back\\slash"},
      {"\"lead", "\"\\\"lead\""},
      {"line\nbreak", "\"line\\nbreak\""},
      {"tab\there", "\"tab\\there\""},
      {"bell\x07/b\\", "\"bell\\007/b\\\\\""},
      {"\xC3\xA4/\x7F", "\"\xC3\xA4/\\177\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedPath(c.given), c.expected) << c.given;
}

// The source of a rename ends at its first space unless quoted.
TEST(QuotedPath, ASourcePathIsQuotedAlsoForASpace) {
  const std::vector<Case> cases = {
      {"src/main.c", "src/main.c"},
      {"with space/x.c", "\"with space/x.c\""},
      {"line\nbreak", "\"line\\nbreak\""},
      {"\"lead", "\"\\\"lead\""},
  };
  for (const Case& c : cases) EXPECT_EQ(QuotedSourcePath(c.given), c.expected) << c.given;
}

TEST(GitIdentity, MappedAuthorsBecomeIdentities) {
  // Only the form "Name <mail>", with a space before its one bracket pair, passes unchanged.
  // Anything else loses its angle brackets and control characters and becomes a name with an empty
  // mail. The explicit length 8 keeps the zero byte and what follows it in the string.
  const std::vector<Case> cases = {
      {"Jane Doe <jane@example.com>", "Jane Doe <jane@example.com>"},
      {"jdoe", "jdoe <>"},
      {"Jane Doe", "Jane Doe <>"},
      {"<jane@example.com>", "jane@example.com <>"},
      {"Jane <a> <b>", "Jane a b <>"},
      {"Jane<jane@example.com>", "Janejane@example.com <>"},
      {"  padded  ", "padded <>"},
      {"two\nlines", "twolines <>"},
      {std::string("nul\0here", 8), "nulhere <>"},
      {"", "(no author) <>"},
      {"<>", "(no author) <>"},
  };
  for (const Case& c : cases) EXPECT_EQ(GitIdentity(c.given), c.expected) << c.given;
}

TEST(GitIdentity, TheTaggerIsGitsCommitterWhereSet) {
  platform::UnsetEnv("GIT_COMMITTER_NAME");
  platform::UnsetEnv("GIT_COMMITTER_EMAIL");
  EXPECT_EQ(TaggerIdentity(), "Team Coherence <>");
  platform::SetEnv("GIT_COMMITTER_NAME", "Mig <Rator>");
  platform::SetEnv("GIT_COMMITTER_EMAIL", "mig@example.com");
  EXPECT_EQ(TaggerIdentity(), "Mig Rator <mig@example.com>");
  // Each variable falls back by itself: the name returns to the default while the mail is still
  // taken.
  platform::UnsetEnv("GIT_COMMITTER_NAME");
  EXPECT_EQ(TaggerIdentity(), "Team Coherence <mig@example.com>");
  platform::UnsetEnv("GIT_COMMITTER_EMAIL");
}

TEST(GitMessage, EndsInOneLineFeedUnlessEmpty) {
  // A line feed is added only where the last character is not one, so several at the end are kept
  // as they are.
  const std::vector<Case> cases = {
      {"", ""}, {"Fix", "Fix\n"}, {"Fix\n", "Fix\n"}, {"a\n\nb", "a\n\nb\n"}, {"\n\n", "\n\n"}};
  for (const Case& c : cases) EXPECT_EQ(GitMessage(c.given), c.expected) << c.given;
}

TEST(GitTime, IsTheInstantInSecondsUtc) {
  // The rows span the years a packed time can hold, 1980 to 1980 + 127 = 2107; the last result
  // exceeds even an unsigned 32-bit number.
  EXPECT_EQ(GitTime(TPackedTime(PackTime(1980, 1, 1, 0, 0, 0))), "315532800 +0000");
  EXPECT_EQ(GitTime(TPackedTime(PackTime(2000, 2, 29, 12, 30, 58))), "951827458 +0000");
  EXPECT_EQ(GitTime(TPackedTime(PackTime(2038, 1, 19, 3, 14, 8))),
            "2147483648 +0000");  // past 32 bits
  EXPECT_EQ(GitTime(TPackedTime(PackTime(2107, 12, 31, 23, 59, 58))), "4354819198 +0000");
}

}  // namespace

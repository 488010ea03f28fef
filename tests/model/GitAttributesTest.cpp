/*
 * Checks the .gitattributes lines that TextAutoLine, LfsTrackLine and NotTextLine build, in two
 * stages. The first compares their exact text with a table and needs no git. The second writes
 * such lines into a scratch repository and asks git check-attr which value each path ends up with,
 * so a wrong idea of git's quoting shared by code and table still shows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/forms/GitAttributes.h"
#include "tests/model/GitCommand.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(GitAttributesTest, Lines) {
  // Quoting comes on top of glob escaping: back\slash alone doubles its backslash for the glob,
  // but with a blank in the path the quotes double it again, giving four.
  const struct {
    std::string line;
    std::string expected;
  } kCases[] = {
      {TextAutoLine(), "* text=auto\n"},
      {LfsTrackLine("*.psd"), "*.psd filter=lfs diff=lfs merge=lfs -text\n"},
      {LfsTrackLine("art/*.tga"), "art/*.tga filter=lfs diff=lfs merge=lfs -text\n"},
      {LfsTrackLine("big files/*.bin"),
       "\"big files/*.bin\" filter=lfs diff=lfs merge=lfs -text\n"},
      {NotTextLine("src/main.c"), "/src/main.c -text\n"},
      {NotTextLine("with space.txt"), "\"/with space.txt\" -text\n"},
      {NotTextLine("a\"quote"), "/a\"quote -text\n"},  // quoted only at the start
      {LfsTrackLine("\"q\"*"), "\"\\\"q\\\"*\" filter=lfs diff=lfs merge=lfs -text\n"},
      {NotTextLine("tab\there"), "\"/tab\\there\" -text\n"},
      {NotTextLine("bell\x07"), "\"/bell\\007\" -text\n"},
      {NotTextLine("star*[x]?.txt"), "/star\\*\\[x]\\?.txt -text\n"},
      {NotTextLine("back\\slash"), "/back\\\\slash -text\n"},
      {NotTextLine("back\\slash and space"), "\"/back\\\\\\\\slash and space\" -text\n"},
      {NotTextLine("#hash"), "/#hash -text\n"},
      {NotTextLine("gr\xc3\xbc\xc3\x9f"), "/gr\xc3\xbc\xc3\x9f -text\n"},
  };
  for (const auto& c : kCases) EXPECT_EQ(c.line, c.expected);
}

// What real git makes of our lines: an LFS pattern with a blank applies; each path marked -text is
// that and only that (not the same name deeper down, nor a name its glob characters would match),
// and every other file keeps text=auto.
TEST(GitAttributesTest, GitReadsThePathsAsWritten) {
  testing_support::ScratchDir repo;
  if (!git_command::InitRepository(repo.Path())) GTEST_SKIP() << "no git to run";
  const std::vector<std::string> marked = {
      "plain.txt",   "with space.txt", "two  spaces",      "trailing space ",
      " leading",    "a\"quote",       "tab\there",        "star*.txt",
      "br[a]ck.txt", "what?.txt",      "back\\slash",      "#hash",
      "!bang",       "[attr]macro",    "dir/sub file.txt", "gr\xc3\xbc\xc3\x9f"};
  const std::vector<std::string> unmarked = {"sub/plain.txt", "starX.txt", "bra.txt",
                                             "whatX.txt",     "other.txt", "dir/other"};
  // The text=auto line has to come first, because in git the last matching line wins for an
  // attribute.
  std::string attributes = TextAutoLine();
  for (const std::string& path : marked) attributes += NotTextLine(path);
  attributes += LfsTrackLine("big files/*.bin");
  testing_support::WriteFile(repo / ".gitattributes", attributes);
  // With -z git prints the path raw and ends each field with NUL, so tabs, quotes and blanks in a
  // name cannot disturb the parsing.
  const auto valueOf = [&repo](const std::string& attribute, const std::string& path) {
    bool ok = false;
    const std::string out = git_command::Git(
        repo.Path(), "check-attr -z " + attribute + " -- " + git_command::ShellQuoted(path), ok);
    EXPECT_TRUE(ok) << path;
    // path NUL attribute NUL value NUL
    const std::size_t end = out.size() > 0 ? out.size() - 1 : 0;
    // The search starts before the final NUL and finds the one ahead of the value:
    // "a\0text\0unset\0" yields "unset". Empty output has no NUL and comes back as it is.
    const std::size_t start = out.rfind('\0', end - 1);
    return start == std::string::npos ? out : out.substr(start + 1, end - start - 1);
  };
  for (const std::string& path : marked) EXPECT_EQ(valueOf("text", path), "unset") << path;
  for (const std::string& path : unmarked) EXPECT_EQ(valueOf("text", path), "auto") << path;
  EXPECT_EQ(valueOf("filter", "big files/x.bin"), "lfs");
  EXPECT_EQ(valueOf("text", "big files/x.bin"), "unset");
  // No line here gives this path a filter, which git reports as "unspecified", unlike the "unset"
  // that -text produces.
  EXPECT_EQ(valueOf("filter", "big/x.bin"), "unspecified");
}

}  // namespace

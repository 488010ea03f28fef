/*
 * Checks the rules text: how it is parsed, which rule decides for a file, a label or a trunk path,
 * and what message a bad line gives. Parse takes the text and a name for its messages, Read takes
 * a path, and both yield a TRules to ask. Answers come with the number of the line that made them,
 * so the tests see not just the result but which rule gave it. For files and labels the last
 * matching include or exclude wins, for moves the first match.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/rules/Rules.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

// RuleLine counts the lines of the rules text from 1; 0 means that no rule matched, and the file
// is then included.
struct TFileCase {
  const char* TCPath;
  bool Included;
  int RuleLine;
};

void ExpectFiles(const TRules& rules, std::initializer_list<TFileCase> cases) {
  for (const auto& c : cases) {
    const TRules::TFileDecision decision = rules.ForFile(std::string_view(c.TCPath));
    EXPECT_EQ(decision.Included, c.Included) << c.TCPath;
    EXPECT_EQ(decision.RuleLine, c.RuleLine) << c.TCPath;
  }
}

TEST(Rules, TheLastMatchingFileRuleDecides) {
  const TRules rules = TRules::Parse(
      "exclude $/Shop/bin/\n"
      "include $/Shop/bin/*.dll\n"
      "exclude **/debug.dll\n",
      "rules.txt");
  ExpectFiles(rules, {
                         {"$/Shop/bin/setup.exe", false, 1},
                         {"$/Shop/bin/a.dll", true, 2},
                         {"$/Shop/bin/debug.dll", false, 3},
                         {"$/Shop/x/Debug.DLL", false, 3},
                         {"$/Shop/src/main.c", true, 0},
                         {"$/Shop/bin", true, 0},  // a file of the folder's name
                     });
}

TEST(Rules, AGlobWithoutSlashMatchesAtAnyDepth) {
  // A closing slash does not tie a pattern to a place, so obj/ matches at any depth like *.obj.
  // The third pattern starts at $/ and its star does not cross a slash: $/Shop/x.tmp matches,
  // $/Shop/a/x.tmp does not.
  const TRules rules = TRules::Parse(
      "exclude *.obj\n"
      "exclude obj/\n"
      "exclude $/Shop/*.tmp\n",
      "rules.txt");
  ExpectFiles(rules, {
                         {"$/Shop/a/b.OBJ", false, 1},
                         {"top.obj", false, 1},
                         {"$/Shop/obj/x.c", false, 2},
                         {"$/Shop/a/obj/b/x.c", false, 2},
                         {"$/Shop/obj", true, 0},
                         {"$/Shop/x.tmp", false, 3},
                         {"$/Shop/a/x.tmp", true, 0},
                     });
}

TEST(Rules, AFolderIsMatchedOnceForEachFileInIt) {
  const TRules rules = TRules::Parse(
      "exclude $/Shop/**/gen/*\n"
      "include $/Shop/src/gen/keep.c\n"
      "move $/Shop/src/ -> code/\n",
      "rules.txt");
  // One folder match serves both files below; the folder may be spelled in another case than in
  // the rules.
  const TRules::TFolderMatch folder = rules.MatchFolder("$/shop/SRC/gen/");
  const auto keep = rules.ForFile(folder, "Keep.c");
  const auto other = rules.ForFile(folder, "other.c");
  EXPECT_TRUE(keep.Included);
  EXPECT_EQ(keep.RuleLine, 2);
  EXPECT_FALSE(other.Included);
  EXPECT_EQ(other.RuleLine, 1);
  // The target code/ plus what is left below $/Shop/src/, here gen. An excluded file still reports
  // its move.
  EXPECT_EQ(other.MovedTo, "code/gen");
  EXPECT_EQ(other.MoveLine, 3);
  EXPECT_EQ(rules.Decide("$/Shop/src/gen", "other.c").RuleLine, 1);
  // A match that did not come from MatchFolder is refused, not taken as a folder that no rule
  // matches.
  EXPECT_THROW(rules.ForFile(TRules::TFolderMatch{}, "other.c"), std::invalid_argument);
}

TEST(Rules, TheFirstMatchingMoveApplies) {
  const TRules rules = TRules::Parse(
      "move $/Shop/src/lib/ -> vendor/\n"
      "move $/Shop/src -> /\n"
      "move $/Shop/src/lib/ -> never/\n"
      "move $/Shop/Ä/ -> docs/ä\n",
      "rules.txt");
  struct TCase {
    const char* TCPath;
    // An empty string is the top of the trunk, std::nullopt is no move at all.
    std::optional<std::string> MovedTo;
    int MoveLine;
  };
  const TCase cases[] = {
      {"$/Shop/src/main.c", "", 2},
      {"$/Shop/src/a/b/main.c", "a/b", 2},
      {"$/Shop/src/lib/x.c", "vendor", 1},
      {"$/Shop/SRC/Lib/Deep/Er/x.c", "vendor/Deep/Er", 1},
      {"$/Shop/ä/Über/x.txt", "docs/ä/Über", 4},
      {"$/Shop/srcx/a.c", std::nullopt, 0},
      {"$/Shop/doc/a.txt", std::nullopt, 0},
      {"$/Shop/src", std::nullopt, 0},  // a file named like the folder is not below it
  };
  for (const auto& c : cases) {
    const auto decision = rules.ForFile(std::string_view(c.TCPath));
    // Deep/Er keeps the path's spelling, while the target is spelled as in the rule, less its
    // closing slash. Folders are compared by whole names, so srcx is not below src, and Ä equals
    // ä.
    EXPECT_EQ(decision.MovedTo, c.MovedTo) << c.TCPath;
    EXPECT_EQ(decision.MoveLine, c.MoveLine) << c.TCPath;
    EXPECT_TRUE(decision.Included) << c.TCPath;
  }
}

TEST(Rules, LabelsTheLastMatchingRuleDecides) {
  const TRules rules = TRules::Parse(
      "exclude-label *\n"
      "include-label Release-*\n"
      "exclude-label release-*-rc?\n",
      "rules.txt");
  struct TCase {
    const char* Name;
    bool Included;
    int RuleLine;
  };
  const TCase cases[] = {
      {"Release-2.0", true, 2},
      {"release-2.0-RC1", false, 3},
      {"nightly", false, 1},
      {"Release/2.0", false, 1},
  };
  for (const auto& c : cases) {
    // No rule has this line number, so the check below fails if the call leaves it unset.
    int line = -1;
    EXPECT_EQ(rules.LabelIncluded(c.Name, &line), c.Included) << c.Name;
    EXPECT_EQ(line, c.RuleLine) << c.Name;
  }
}

TEST(Rules, LfsGlobsAreOnTrunkPathsAsInGitattributes) {
  const TRules rules = TRules::Parse(
      "lfs *.psd\n"
      "lfs /top.bin\n"
      "lfs art/\n"
      "lfs media/**/*.wav\n",
      "rules.txt");
  struct TCase {
    const char* TrunkPath;
    bool Lfs;
    int RuleLine;
  };
  const TCase cases[] = {
      {"logo.PSD", true, 1},    {"a/b/logo.psd", true, 1},    {"top.bin", true, 2},
      {"x/top.bin", false, 0},  {"art/x/y.png", true, 3},     {"src/art/y.png", true, 3},
      {"art", false, 0},        {"media/a/b/c.wav", true, 4}, {"x/media/c.wav", false, 0},
      {"src/main.c", false, 0},
  };
  for (const auto& c : cases) {
    // A path that no rule matches must set the line to 0, not leave it at -1.
    int line = -1;
    EXPECT_EQ(rules.IsLfs(c.TrunkPath, &line), c.Lfs) << c.TrunkPath;
    EXPECT_EQ(line, c.RuleLine) << c.TrunkPath;
  }
}

TEST(Rules, CommentsBlankLinesMarkAndLineEnds) {
  const std::string bytes =
      "\xEF\xBB\xBF# build output\r\n"
      "\r\n"
      "   # indented comment\r\n"
      "\texclude   $/Shop/a#b.txt  \t\r\n"
      "exclude $/Shop/with space/*\n"
      "move $/Shop/old name/ -> new name/\n"
      "exclude-label #nightly";
  const TRules rules = TRules::Parse(bytes, "rules.txt");
  EXPECT_FALSE(rules.Empty());
  ExpectFiles(rules, {
                         {"$/Shop/a#b.txt", false, 4},
                         {"$/Shop/with space/x", false, 5},
                     });
  EXPECT_EQ(rules.ForFile(std::string_view("$/Shop/old name/x")).MovedTo, "new name");
  EXPECT_FALSE(rules.LabelIncluded("#Nightly"));
  // The text keeps comments, indentation and trailing blanks; only the mark at its start goes, and
  // CRLF becomes LF.
  EXPECT_EQ(rules.Text(),
            "# build output\n\n   # indented comment\n\texclude   $/Shop/a#b.txt  \t\n"
            "exclude $/Shop/with space/*\nmove $/Shop/old name/ -> new name/\n"
            "exclude-label #nightly");
}

TEST(Rules, NoRulesTakeEverythingWhereItIs) {
  for (const char* text : {"", "\xEF\xBB\xBF", "# nothing\n\n  \n"}) {
    const TRules rules = TRules::Parse(text, "rules.txt");
    EXPECT_TRUE(rules.Empty());
    const auto decision = rules.ForFile(std::string_view("$/Shop/a.c"));
    EXPECT_TRUE(decision.Included);
    EXPECT_EQ(decision.RuleLine, 0);
    EXPECT_EQ(decision.MovedTo, std::nullopt);
    EXPECT_TRUE(rules.LabelIncluded("any"));
    EXPECT_FALSE(rules.IsLfs("a.psd"));
  }
}

TEST(Rules, RefusesLinesItCannotUse) {
  struct TCase {
    // A std::string can hold a zero byte: "exclude a\0b" is given with its length, 11, where a
    // plain literal would end after 9 characters.
    std::string Text;
    const char* Message;
  };
  // For lfs one leading slash is taken off before the check, so //x is reported as /x. The literal
  // with \xFF is split before the b, which would otherwise be read as another hex digit.
  const TCase cases[] = {
      {"exlude x",
       "rules.txt:1: unknown rule \"exlude\" (the rules are exclude, include, move, "
       "exclude-label, include-label and lfs)"},
      {"Exclude x",
       "rules.txt:1: unknown rule \"Exclude\" (the rules are exclude, include, "
       "move, exclude-label, include-label and lfs)"},
      {"# c\n\nexclude", "rules.txt:3: \"exclude\" needs a glob"},
      {"include  \t", "rules.txt:1: \"include\" needs a glob"},
      {"exclude-label", "rules.txt:1: \"exclude-label\" needs a glob"},
      {"lfs", "rules.txt:1: \"lfs\" needs a glob"},
      {"# c\r\nexclude x\r\nexclude $/a/***\r\n",
       "rules.txt:3: the glob \"$/a/***\" is not well formed: \"***\" is not a glob: \"*\" "
       "matches within a name, \"**\" any number of folders"},
      {"exclude $/a//b",
       "rules.txt:1: the glob \"$/a//b\" is not well formed: an empty "
       "segment (\"//\", or \"/\" at the start)"},
      {"exclude $/[ab",
       "rules.txt:1: the glob \"$/[ab\" is not well formed: a \"[\" without "
       "its \"]\""},
      {"include-label [x",
       "rules.txt:1: the glob \"[x\" is not well formed: a \"[\" without "
       "its \"]\""},
      {"lfs //x",
       "rules.txt:1: the glob \"/x\" is not well formed: an empty segment (\"//\", "
       "or \"/\" at the start)"},
      {"exclude /Shop/bin/",
       "rules.txt:1: the glob \"/Shop/bin/\" starts with \"/\": Team "
       "Coherence paths start with \"$/\""},
      {"move $/a/",
       "rules.txt:1: \"move\" needs a folder, \" -> \" and a path in the trunk "
       "(\"move $/Shop/src/ -> src/\")"},
      {"move",
       "rules.txt:1: \"move\" needs a folder, \" -> \" and a path in the trunk "
       "(\"move $/Shop/src/ -> src/\")"},
      {"move $/a/ ->",
       "rules.txt:1: \"move\" needs a path in the trunk after \" -> \" (\"/\" "
       "for its top)"},
      {"move  -> x",
       "rules.txt:1: \"move\" needs a folder, \" -> \" and a path in the trunk "
       "(\"move $/Shop/src/ -> src/\")"},
      {"move $/a/ -> b -> c", "rules.txt:1: \"move\" holds \" -> \" more than once"},
      {"move $/*/ -> x", "rules.txt:1: the folder \"$/*/\" of a move is a path, not a glob"},
      {"move $//a/ -> x", "rules.txt:1: the folder \"$//a/\" of a move has an empty segment"},
      {"move $/a/ -> ../x",
       "rules.txt:1: the target \"../x\" of a move leaves the trunk "
       "(\"..\")"},
      {"move $/a/ -> src/../../x",
       "rules.txt:1: the target \"src/../../x\" of a move leaves "
       "the trunk (\"..\")"},
      {"move $/a/ -> ./x",
       "rules.txt:1: the target \"./x\" of a move holds \".\", which "
       "names no folder"},
      {"move $/a/ -> src//x",
       "rules.txt:1: the target \"src//x\" of a move has an empty "
       "segment"},
      {"move $/a/ -> /src",
       "rules.txt:1: the target \"/src\" of a move is absolute: a path in "
       "the trunk has no \"/\" at its start, and \"/\" alone is the top"},
      {"move $/a/ -> C:/x",
       "rules.txt:1: the target \"C:/x\" of a move is a drive's path, not "
       "a path in the trunk"},
      {"move $/a/ -> d:",
       "rules.txt:1: the target \"d:\" of a move is a drive's path, not a "
       "path in the trunk"},
      {"move $/a/ -> src\\x",
       "rules.txt:1: the target \"src\\x\" of a move holds \"\\\": paths "
       "in the trunk are parted by \"/\""},
      {"move $/a/ -> $/b/",
       "rules.txt:1: the target \"$/b/\" of a move is a Team Coherence "
       "path, not a path in the trunk"},
      {"exclude x\nexclude a\xFF"
       "b\n",
       "rules.txt:2: the line is not UTF-8 text"},
      {"exclude a\rb", "rules.txt:1: the line holds the control character 0x0D"},
      {std::string("exclude a\0b", 11), "rules.txt:1: the line holds the control character 0x00"},
      {"\xFF\xFE"
       "e\0x\0",
       "rules.txt: the rules are UTF-16 text: save them as UTF-8"},
  };
  for (const auto& c : cases) {
    try {
      TRules::Parse(c.Text, "rules.txt");
      // Reached only if Parse did not throw; an exception of another type is not caught here and
      // fails the test.
      ADD_FAILURE() << c.Text << " was taken";
    } catch (const TRulesError& error) {
      EXPECT_EQ(std::string(error.what()), c.Message) << c.Text;
    }
  }
}

TEST(Rules, ReadNamesTheFileInItsMessages) {
  testing_support::ScratchDir dir;
  const std::string path = dir / "rules.txt";
  testing_support::WriteFile(path, "exclude *.obj\r\nbogus\r\n");
  try {
    TRules::Read(path);
    ADD_FAILURE() << "bogus was taken";
  } catch (const TRulesError& error) {
    // Compares the path and the three characters ":2:"; the good first line must be counted as
    // well.
    EXPECT_EQ(std::string(error.what()).substr(0, path.size() + 3), path + ":2:");
  }
  testing_support::WriteFile(path, "exclude *.obj\r\n");
  EXPECT_EQ(TRules::Read(path).Text(), "exclude *.obj\n");
  // A missing file gives the platform's error, not a TRulesError.
  EXPECT_THROW(TRules::Read(dir / "missing.txt"), platform::FileError);
}

}  // namespace

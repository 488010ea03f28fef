/*
 * Runs tables of globs against TGlob, in the Path syntax, where "/" divides segments, and in the
 * Name syntax, where it is an ordinary character. Each glob is compiled as written and matched
 * against an upper-cased string. Path globs are also driven segment by segment through Start, Step
 * and Accepts, which must agree with Matches. The last test feeds in malformed globs and compares
 * the text of the TGlobError they raise.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/rules/Glob.h"
#include "platform/Text.h"

namespace {

// Glob and Path are kept in their natural spelling so failure messages stay readable; the tests do
// the upper-casing.
struct TMatchCase {
  const char* Glob;
  const char* Path;
  bool Matches;
};

// Path globs as compiled, anchored at the start of the path.
const TMatchCase kPathCases[] = {
    {"$/Shop/bin/setup.exe", "$/Shop/bin/setup.exe", true},
    {"$/Shop/bin/setup.exe", "$/Shop/bin/setup.ex", false},
    {"$/Shop/bin/setup.exe", "$/Shop/bin/setup.exe2", false},
    // `*` stays within one segment.
    {"$/Shop/*/setup.exe", "$/Shop/bin/setup.exe", true},
    {"$/Shop/*/setup.exe", "$/Shop/a/bin/setup.exe", false},
    {"$/Shop/*.exe", "$/Shop/bin/setup.exe", false},
    {"$/Shop/*", "$/Shop/bin/setup.exe", false},
    // `**` at the start, in the middle and at the end, zero segments included.
    {"**/setup.exe", "setup.exe", true},
    {"**/setup.exe", "$/Shop/bin/setup.exe", true},
    {"**/bin/*.exe", "$/Shop/bin/setup.exe", true},
    {"$/Shop/**/*.c", "$/Shop/main.c", true},
    {"$/Shop/**/*.c", "$/Shop/src/a/b/main.c", true},
    {"$/Shop/**/*.c", "$/Other/src/main.c", false},
    {"$/Shop/**/src/**/*.c", "$/Shop/src/main.c", true},
    {"$/Shop/**/src/**/*.c", "$/Shop/x/y/src/z/main.c", true},
    {"$/Shop/**/src/**/*.c", "$/Shop/x/y/main.c", false},
    {"$/Shop/**", "$/Shop/a", true},
    {"$/Shop/**", "$/Shop/a/b/c", true},
    {"$/Shop/**", "$/Shopping/a", false},
    {"**/**/x", "x", true},
    {"**", "$/a/b", true},
    // A folder glob: everything below the folder, never a file of the folder's name.
    {"$/Shop/bin/", "$/Shop/bin/setup.exe", true},
    {"$/Shop/bin/", "$/Shop/bin/x/y/z", true},
    {"$/Shop/bin/", "$/Shop/bin", false},
    {"$/Shop/bin/", "$/Shop/binary/setup.exe", false},
    {"$/Shop/b*/", "$/Shop/bin/setup.exe", true},
    // Letter case is ignored, for ASCII and beyond.
    {"$/shop/BIN/Setup.EXE", "$/Shop/bin/setup.exe", true},
    {"$/Läden/*.txt", "$/LÄDEN/Über.txt", true},
    {"$/проект/ФАЙЛ.*", "$/Проект/файл.txt", true},
    {"$/Σ*", "$/σοφία", true},
    // `?` is one character, of however many bytes, and never "/".
    {"$/?.txt", "$/a.txt", true},
    {"$/?.txt", "$/ä.txt", true},
    {"$/??.txt", "$/ä.txt", false},
    {"$/?.txt", "$/€.txt", true},
    {"$/?.txt", "$/😀.txt", true},
    {"$/a?b", "$/a/b", false},
    {"$/*?", "$/a", true},
    {"$/*?", "$/", false},
    // `*` backs up as far as it must.
    {"$/*a*b", "$/xaxxab", true},
    {"$/*a*b", "$/xaxxa", false},
    {"$/a*", "$/a", true},
    {"$/*x", "$/yyy", false},
    {"$/*.tar.gz", "$/a.tar.tar.gz", true},
    // Classes, with their ranges between upper cases.
    {"$/[abc].c", "$/B.c", true},
    {"$/[abc].c", "$/d.c", false},
    {"$/[a-c].c", "$/b.c", true},
    {"$/[!a-c].c", "$/d.c", true},
    {"$/[!a-c].c", "$/B.c", false},
    {"$/[^a-c].c", "$/B.c", false},
    {"$/[]a]", "$/]", true},
    {"$/[[]x]", "$/[x]", true},
    {"$/[*]", "$/*", true},
    {"$/[*]", "$/a", false},
    {"$/[a-]", "$/-", true},
    {"$/[ä-ö]", "$/Ö", true},
    {"$/[äöü]x", "$/Üx", true},
    {"$/a#b", "$/a#b", true},
};

TEST(Glob, PathGlobsMatchWholePathsBySegments) {
  for (const auto& c : kPathCases) {
    const TGlob glob = TGlob::Compile(c.Glob, TGlobSyntax::Path);
    // Only the path is upper-cased here; the glob's own letters are left to Compile. Cases such as
    // "$/shop/BIN/Setup.EXE" pass only if both sides end up in the same case.
    const std::string upper = platform::UpperCase(c.Path);
    EXPECT_EQ(glob.Matches(upper), c.Matches) << c.Glob << " on " << c.Path;

    // Stepping through the folders once and then the name gives the same answer.
    const std::string path = upper;
    // The last slash parts the folders from the name. For "$/SHOP/BIN/SETUP.EXE" it is at 10, so
    // the loop steps over "$", "SHOP" and "BIN", and the final Step takes "SETUP.EXE".
    const std::size_t slash = path.rfind('/');
    TGlob::TStates states = glob.Start();
    std::size_t start = 0;
    // A path without a slash, such as "SETUP.EXE", must skip the loop: find would return npos,
    // which is <= a slash of npos, and start would wrap to 0, so the loop would never end.
    if (slash != std::string::npos) {
      // Once start is past the last slash, find returns npos, which is greater than slash, and the
      // loop stops.
      for (std::size_t end; (end = path.find('/', start)) <= slash; start = end + 1) {
        states = glob.Step(states, std::string_view(path).substr(start, end - start));
      }
    }
    EXPECT_EQ(glob.Accepts(glob.Step(states, std::string_view(path).substr(start))), c.Matches)
        << c.Glob << " stepped on " << c.Path;
  }
}

// Name globs are anchored at both ends: "Release-*" does not find its text inside "Nightly
// release-1.0", and "v?.?" leaves the last 2 of "v1.22" over.
const TMatchCase kNameCases[] = {
    {"Release-*", "release-1.0", true},
    {"Release-*", "Nightly release-1.0", false},
    {"*/*", "a/b", true},  // "/" is a character like any other in a name
    {"v?.?", "V1.2", true},
    {"v?.?", "v1.22", false},
    {"**", "any/thing", true},
    {"build [0-9]*", "Build 42", true},
    {"build [0-9]*", "Build x", false},
    {"Ü?", "üß", true},
};

TEST(Glob, NameGlobsMatchTheWholeName) {
  for (const auto& c : kNameCases) {
    const TGlob glob = TGlob::Compile(c.Glob, TGlobSyntax::Name);
    EXPECT_EQ(glob.Matches(platform::UpperCase(c.Path)), c.Matches) << c.Glob << " on " << c.Path;
  }
}

// Message is the complete text of the error, so rewording one in TGlob means changing it here too.
struct TRefusedCase {
  const char* Glob;
  TGlobSyntax Syntax;
  const char* Message;
};

TEST(Glob, RefusesGlobsThatAreNotWellFormed) {
  // "$" followed by 63 times "/a" makes 64 segments, one over the limit. Dropping the first two
  // characters, "$/", leaves exactly 63, which the last check uses.
  const std::string deep = [] {
    std::string text = "$";
    for (int i = 0; i < 63; ++i) text += "/a";
    return text;
  }();
  // One entry borrows deep's buffer through c_str(), so deep has to outlive this table and stay
  // unchanged. The "[z-a]" entry expects "Z-A" because the message shows the range in upper case.
  const TRefusedCase cases[] = {
      {"$/***", TGlobSyntax::Path,
       "\"***\" is not a glob: \"*\" matches within a name, \"**\" any number of folders"},
      {"***", TGlobSyntax::Name,
       "\"***\" is not a glob: \"*\" matches within a name, \"**\" any number of folders"},
      {"$/a**", TGlobSyntax::Path,
       "\"**\" stands for folders, so it is a whole segment (\"a/**/b\")"},
      {"$/a//b", TGlobSyntax::Path, "an empty segment (\"//\", or \"/\" at the start)"},
      {"/a", TGlobSyntax::Path, "an empty segment (\"//\", or \"/\" at the start)"},
      {"", TGlobSyntax::Path, "an empty segment (\"//\", or \"/\" at the start)"},
      {"$/[abc", TGlobSyntax::Path, "a \"[\" without its \"]\""},
      {"$/[a/b]", TGlobSyntax::Path, "a \"[\" without its \"]\""},
      {"[", TGlobSyntax::Name, "a \"[\" without its \"]\""},
      {"$/[z-a]", TGlobSyntax::Path,
       "the range \"Z-A\" runs backwards (ranges compare upper case)"},
      {deep.c_str(), TGlobSyntax::Path, "more than 63 segments (\"**\" stands for any number)"},
  };
  // A glob that compiles is recorded as a failure without stopping the loop, so the remaining
  // cases still run. Only TGlobError is caught; another exception type would end the test.
  for (const auto& c : cases) {
    try {
      TGlob::Compile(c.Glob, c.Syntax);
      ADD_FAILURE() << c.Glob << " was taken";
    } catch (const TGlobError& error) {
      EXPECT_EQ(std::string(error.what()), c.Message) << c.Glob;
    }
  }
  // The deepest glob that fits is taken.
  EXPECT_NO_THROW(TGlob::Compile(deep.substr(2), TGlobSyntax::Path));
}

}  // namespace

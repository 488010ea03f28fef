/*
 * Checks how mapping files become lines and how names are looked up in them. MappingList decodes
 * the bytes, cuts them into lines and finds names; AuthorForUser and MimeTypeForFile add their own
 * rule for a name that is not there, and LoadMappingFile brings the bytes from a file beside the
 * executable. The look-up tests share a fixture that starts each of them with empty maps.
 */
#include "app/MappingFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace std::string_literals;  // for bytes that hold NULs

// U+FFFD in UTF-8, which takes the place of bytes that cannot be decoded.
const std::string kFFFD = "\xEF\xBF\xBD";

TEST(MappingFilesTest, DecodesMarksLineEndsAndNul) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A mark decides the encoding. Without one, the bytes up to the first NUL are UTF-8 if they are
  // valid as a whole, else all of them are ANSI: in C3 BC = FC the last byte is invalid, so C3 and
  // BC become two characters. Some literals are split after a hex escape because a following
  // letter such as "a" would be read as one more hex digit.
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"CR LF", "a=1\r\nb=2", {"a=1", "b=2"}},
      {"LF, CR, CR LF mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"break at the end adds no line", "a\r\n", {"a"}},
      {"empty lines stay", "a\r\n\r\n\n", {"a", "", ""}},
      {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"NUL ends the text", "a=1\0b=2"s, {"a=1"}},
      {"ANSI code page", "\xFC=\x80", {"\xC3\xBC=\xE2\x82\xAC"}},
      // UTF-8 without a mark used to be read as ANSI, so that its names matched nothing.
      {"UTF-8 without a mark",
       "j\xC3\xBCrgen=jm\r\n\xE2\x82\xAC=e",
       {"j\xC3\xBCrgen=jm", "\xE2\x82\xAC=e"}},
      {"UTF-8 without a mark, invalid after the NUL", "\xC3\xBC=1\0\xFF"s, {"\xC3\xBC=1"}},
      {"UTF-8 but for one byte stays ANSI", "\xC3\xBC=\xFC", {"\xC3\x83\xC2\xBC=\xC3\xBC"}},
      {"truncated UTF-8 sequence stays ANSI", "a=\xC3", {"a=\xC3\x83"}},
      {"UTF-8 mark", "\xEF\xBB\xBFn\xC3\xBC=x\r\n", {"n\xC3\xBC=x"}},
      {"UTF-8 mark, NUL",
       "\xEF\xBB\xBF"
       "a\0b"s,
       {"a"}},
      {"UTF-8 mark, invalid bytes",
       "\xEF\xBB\xBF"
       "a\xFF"
       "b\xE2\x82",
       {"a" + kFFFD + "b" + kFFFD}},
      {"UTF-16 LE",
       "\xFF\xFE"
       "a\0=\0\xFC\0\r\0\n\0b\0"s,
       {"a=\xC3\xBC", "b"}},
      {"UTF-16 BE",
       "\xFE\xFF"
       "\0a\0=\0\xFC\0\r\0b"s,
       {"a=\xC3\xBC", "b"}},
      {"UTF-16 LE, NUL",
       "\xFF\xFE"
       "a\0\0\0b\0"s,
       {"a"}},
      {"UTF-16 LE, lone surrogate and odd byte",
       "\xFF\xFE"
       "\x00\xD8"
       "a\0b"s,
       {kFFFD + "a" + kFFFD}},
  };
  for (const Case& c : cases) {
    MappingList map;
    // Loaded first so that a second load which added to the old lines, instead of replacing them,
    // would show.
    map.LoadFromBytes("stale=1\n");
    map.LoadFromBytes(c.bytes);
    EXPECT_EQ(map.Lines(), c.lines) << c.what;
  }
}

TEST(MappingFilesTest, FindsLastLineOfANameIgnoringCaseAndKeepsBlanks) {
  MappingList map;
  // The byte DC before "b" is not valid UTF-8, so the whole text is read as ANSI and DC becomes
  // "Ü".
  map.LoadFromBytes(
      "tcuser=svnuser\nName =blank\ndup=first\nDUP=second\neq=a=b\nnoequals\n\nempty=\n"
      "=emptykey\n\xDC"
      "ber=umlaut\n");  // no mark: ANSI
  struct Case {
    const char* name;
    // No value means that no line has the name; an empty string means that a line has it with
    // nothing after the "=".
    std::optional<std::string> value;
  };
  // A name is what stands before the first "=", blanks included: "Name =blank" is found as "name "
  // but not as "Name", and "eq=a=b" gives "a=b".
  for (const Case& c : {
           Case{"TcUser", "svnuser"},
           Case{"tcuser ", std::nullopt},
           Case{"name ", "blank"},
           Case{"Name", std::nullopt},
           Case{"dup", "second"},
           Case{"Dup", "second"},
           Case{"eq", "a=b"},
           Case{"noequals", std::nullopt},
           Case{"empty", ""},
           Case{"", "emptykey"},
           Case{"\xC3\xBC"
                "BER",
                "umlaut"},
       }) {
    EXPECT_EQ(map.Find(c.name), c.value) << "'" << c.name << "'";
  }
  // The index is rebuilt for new content.
  map.LoadFromBytes("dup=third");
  EXPECT_EQ(map.Find("DUP"), "third");
  EXPECT_EQ(map.Find("tcuser"), std::nullopt);
}

class MappingLookUpTest : public testing::Test {
 protected:
  TMappings mappings;
};

TEST_F(MappingLookUpTest, AuthorForUserFallsBackToTheUserName) {
  EXPECT_EQ(AuthorForUser(mappings, "tcuser"), "tcuser");
  mappings.Authors.LoadFromBytes("tcuser=svnuser\nghost=\n");
  EXPECT_EQ(AuthorForUser(mappings, "TCUSER"), "svnuser");
  // A user mapped to nothing gets an empty author, not the fallback.
  EXPECT_EQ(AuthorForUser(mappings, "ghost"), "");
  EXPECT_EQ(AuthorForUser(mappings, "Other"), "Other");
}

TEST_F(MappingLookUpTest, UnmarkedUtf8AuthorMapNoLongerMapsNothing) {
  mappings.Authors.LoadFromBytes("j\xC3\xBCrgen=jmueller\n");  // as editors save it today
  EXPECT_EQ(AuthorForUser(mappings, "J\xC3\x9CRGEN"), "jmueller");
}

TEST_F(MappingLookUpTest, MimeTypeForFileTakesTheExtensionAfterTheLastSeparator) {
  EXPECT_EQ(MimeTypeForFile(mappings, "readme.txt"), "");
  // The two Makefile entries would be found if the text after the last dot were taken without
  // regard to a later folder separator. The entry without a name serves names that end in a dot,
  // while a name with no dot at all, such as "Makefile", gets no type.
  mappings.MimeTypes.LoadFromBytes(
      "txt=text/plain\nGZ=application/gzip\nprofile=text/x-profile\n"
      "=text/x-dot\nb\\Makefile=after-backslash\nb/Makefile=after-slash\n");
  struct Case {
    const char* name;
    const char* type;
  };
  for (const Case& c : {
           Case{"readme.txt", "text/plain"},
           Case{"README.TXT", "text/plain"},
           Case{"trunk/doc/readme.txt", "text/plain"},
           Case{"Makefile", ""},
           Case{".profile", "text/x-profile"},
           Case{"archive.tar.gz", "application/gzip"},
           Case{"name.", "text/x-dot"},
           Case{"a.b\\Makefile", ""},
#ifdef _WIN32
           Case{"a.b/Makefile", "after-slash"},  // "/" does not part folders here
#else
           Case{"a.b/Makefile", ""},
#endif
           Case{"c:a.b:Makefile", ""},
           Case{"readme.txt.", "text/x-dot"},
           Case{"data.bin", ""},
       }) {
    EXPECT_EQ(MimeTypeForFile(mappings, c.name), c.type) << c.name;
  }
}

TEST_F(MappingLookUpTest, LoadMappingFileReadsBesideTheExecutable) {
  const std::string name = "mapping-test-" + std::to_string(std::random_device{}()) + ".txt";
  const std::string path = testing_support::Join(testing_support::BinDir(), name);
  testing_support::WriteFile(path, "\xEF\xBB\xBFtcuser=svnuser\r\n");
  LoadMappingFile(name, mappings.Authors);
  std::string error;
  // Deleted before the check, which shows that the map holds the content itself, and so that the
  // second load finds no file.
  platform::DeleteFileForced(path, error);
  EXPECT_EQ(AuthorForUser(mappings, "TCUSER"), "svnuser");

  // A missing file empties the map and is no error.
  LoadMappingFile(name, mappings.Authors);
  EXPECT_TRUE(mappings.Authors.Lines().empty());
  EXPECT_EQ(AuthorForUser(mappings, "tcuser"), "tcuser");
}

}  // namespace

/*
 * Checks conversion between UTF-8, the ANSI code page and UTF-16, and upper-casing of UTF-8 text.
 * Tables of input and expected output drive most tests. Valid text must survive a round trip;
 * input that cannot be represented must turn into "?" towards ANSI and into U+FFFD towards
 * Unicode. The code page comes from VARNEL_CODEPAGE off Windows, so the ANSI tests set or remove
 * that variable first.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Text.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::ScopedEnv;

// Windows takes the system's ANSI code page; these cases hold where it is 1252.
bool AnsiIsCp1252() {
#ifdef _WIN32
  return platform::AnsiToUtf8("\xE4\x80") == "ä€";
#else
  return true;
#endif
}

struct CodePageCase {
  const char* ansi;
  const char* utf8;
};

TEST(TextTest, Cp1252RoundTrips) {
  // Removed so that a value from the caller's environment cannot replace the default code page.
  ScopedEnv codePage("VARNEL_CODEPAGE", std::nullopt);
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
  const CodePageCase cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"\xE4\xF6\xFC \xC4\xD6\xDC \xDF", "äöü ÄÖÜ ß"},
      {"\x80 5", "€ 5"},
      {"Ger\xE4t\\\xE9t\xE9.txt", "Gerät\\été.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::AnsiToUtf8(c.ansi), c.utf8) << c.utf8;
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
  }
}

TEST(TextTest, Utf8ToAnsiTurnsWhatCp1252LacksIntoQuestionMarks) {
  ScopedEnv codePage("VARNEL_CODEPAGE", std::nullopt);
  if (!AnsiIsCp1252()) GTEST_SKIP() << "the ANSI code page is not 1252";
  // These go one way only: ansi is the expected output for utf8, and the question marks cannot be
  // turned back.
  const CodePageCase cases[] = {
      {"?", "ā"},          // U+0101: no best-fit "a"
      {"x??y", "x日本y"},  // one "?" per character, not per byte
      {"\x80?", "€😀"},     // outside the BMP: one "?"
      {"a?b",
       "a\xFF"
       "b"},                // a byte that is never UTF-8
      {"a?", "a\xE2\x82"},  // a sequence cut short at the end
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.ansi;
}

#ifndef _WIN32
TEST(TextTest, ByteUndefinedInCp1252BecomesReplacementCharacter) {
  ScopedEnv codePage("VARNEL_CODEPAGE", "CP1252");
  // The literals are split because "b" is a hex digit: "\x81b" would be read as a single escape.
  EXPECT_EQ(platform::AnsiToUtf8("a\x81"
                                 "b\x8D"),
            "a\uFFFD"
            "b\uFFFD");
}

// The variable changes between calls in one process, so a converter kept from an earlier call
// would give the wrong letters here. Byte E4 is a Cyrillic letter under CP1251 and "ä" again once
// the variable is gone.
TEST(TextTest, CodePageFollowsVarnelCodepageAtEachCall) {
  {
    ScopedEnv codePage("VARNEL_CODEPAGE", "CP1251");
    EXPECT_EQ(platform::AnsiToUtf8("\xE4\xEE\xEC"), "дом");
    EXPECT_EQ(platform::Utf8ToAnsi("дом ä"), "\xE4\xEE\xEC ?");
  }
  {
    // A double-byte code page: two bytes per character.
    ScopedEnv codePage("VARNEL_CODEPAGE", "CP932");
    EXPECT_EQ(platform::AnsiToUtf8("\x93\xFA\x96\x7B"), "日本");
    EXPECT_EQ(platform::Utf8ToAnsi("日本ä"), "\x93\xFA\x96\x7B?");
  }
  ScopedEnv codePage("VARNEL_CODEPAGE", std::nullopt);
  EXPECT_EQ(platform::AnsiToUtf8("\xE4"), "ä");
}

TEST(TextTest, UnknownCodePageIsReported) {
  ScopedEnv codePage("VARNEL_CODEPAGE", "NO-SUCH-CODEPAGE");
  // An unknown name must fail at the conversion and not fall back to the default page.
  EXPECT_THROW(platform::AnsiToUtf8("\xE4"), std::runtime_error);
}
#endif

TEST(TextTest, Utf16RoundTrips) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  // The pair for U+1F600 follows from 1F600 - 10000 = F600: the upper ten bits, 3D, give D83D and
  // the lower ten, 200, give DE00.
  const Case cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"äöü€", u"\u00E4\u00F6\u00FC\u20AC"},
      {"a😀b",
       u"a\xD83D\xDE00"
       u"b"},                                 // U+1F600 as a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},  // U+10FFFF, the last code point
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(platform::Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(TextTest, InvalidInputDecodesToReplacementCharacters) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  };
  // The count of replacements matters. F0 9F 98 is a valid beginning and yields one, while C0 can
  // start nothing, ED allows no A0 after it and F4 no 90, so in those cases each byte yields its
  // own.
  const Case cases[] = {
      {"a\xFF"
       "b",
       u"a\uFFFD"
       u"b"},
      {"\xF0\x9F\x98", u"\uFFFD"},                        // cut short: one replacement
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16);

  EXPECT_EQ(platform::Utf16ToUtf8(u"\xD800x"), "\uFFFDx");
  EXPECT_EQ(platform::Utf16ToUtf8(u"x\xDC00"), "x\uFFFD");
  EXPECT_EQ(platform::Utf16ToUtf8(u"\xDC00\xD800"), "\uFFFD\uFFFD");  // pair in the wrong order
}

TEST(TextTest, UpperCaseMapsWholeUnicodeText) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // The mapping is one character to one character, which is why "ß" stays instead of becoming
  // "SS". Greek and Cyrillic show that it is not bound to the ANSI code page.
  const Case cases[] = {
      {"", ""},
      {"trunk/src/readme.txt 123_~", "TRUNK/SRC/README.TXT 123_~"},
      {"äöü straße", "ÄÖÜ STRAßE"},  // ß has no single upper-case letter
      {"trunk/Ärger/file.é", "TRUNK/ÄRGER/FILE.É"},
      {"ÿ", "Ÿ"},
      {"αβγ дом", "ΑΒΓ ДОМ"},
      {"ÄÖÜ ABC", "ÄÖÜ ABC"},
      {"日本 €", "日本 €"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::UpperCase(c.text), c.upper) << c.text;
}

}  // namespace

// The document reader's two ways: whatever the quick one takes, the thorough one reads alike;
// whatever it declines still reads, or fails with the thorough one's words.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tcsim/JsonTree.h"

namespace tcsim {
namespace {

std::optional<JsonTree> Thoroughly(std::string_view text) {
  std::string error;
  return JsonTree::ParseThoroughly(text, error);
}

TEST(JsonTree, QuickReadingMatchesThoroughReading) {
  const char* const documents[] = {
      R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}, "a": -2})",
      R"([0, -0, 18446744073709551615, -9223372036854775808, 9223372036854775807])",
      R"(  [ ] )",
      "{}",
      "\"\"",
      R"(["tab\t", "\"quoted\"", "back\\slash", "\/", "\b\f\n\r", "\u0041\u00e9\u20AC"])",
      R"(["\ud83d\ude00", "\u0000", "a\u0001b"])",
      "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xED\x9F\xBF\", "
      "\"\xF4\x8F\xBF\xBF\"]",
      R"({"k\u00e9y": {"": [[], {}, [{"x": "y"}]]}})",
      "\r\n\t{\"spaced\" :\t1 ,\n\"out\": 2}\n",
  };
  for (const char* document : documents) {
    SCOPED_TRACE(document);
    std::optional<JsonTree> quick = JsonTree::ParseQuickly(document);
    std::optional<JsonTree> thorough = Thoroughly(document);
    ASSERT_TRUE(quick);
    ASSERT_TRUE(thorough);
    EXPECT_TRUE(quick->Root() == thorough->Root());
  }
  // The comparison itself tells documents apart.
  EXPECT_FALSE(JsonTree::ParseQuickly("[1, \"a\"]")->Root() == Thoroughly("[1, \"b\"]")->Root());
  EXPECT_FALSE(JsonTree::ParseQuickly("[1]")->Root() == Thoroughly("[-1]")->Root());
  EXPECT_FALSE(JsonTree::ParseQuickly("{\"a\": 1}")->Root() == Thoroughly("{\"b\": 1}")->Root());
}

TEST(JsonTree, WhatTheQuickWayDeclinesIsReadThoroughly) {
  struct Case {
    std::string_view document;
    const char* error;  // a part of the thorough reader's message, or nullptr for a document
  };
  const Case cases[] = {
      {"[1.5, 2e3, 1E-2, -0.0]", nullptr},
      {"[18446744073709551616, -9223372036854775809]", nullptr},  // out of range: floats
      {"\xEF\xBB\xBF{\"bom\": 1}", nullptr},
      {"", "line 1, column 1"},
      {"{\"a\": 1,}", "line 1, column 9"},
      {"[01]", "line 1, column 3"},
      {"[1] [2]", "expected end of input"},
      {"[\"\\x\"]", "line 1, column 4"},
      {"[\"\\ud800\"]", "surrogate"},
      {"[\"\\udc00\"]", "surrogate"},
      {"[\"\xC0\x80\"]", "invalid string"},          // overlong
      {"[\"\xED\xA0\x80\"]", "invalid string"},      // an encoded surrogate
      {"[\"\xF4\x90\x80\x80\"]", "invalid string"},  // past U+10FFFF
      {"[\"\xE2\x82\"]", "invalid string"},          // cut short
      {"[\"a\nb\"]", "control character"},
      {"{\"a\" 1}", "line 1, column 6"},
      {"[tru]", "line 1, column 5"},
      {"{\"a\": 1", "line 1, column 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    EXPECT_FALSE(JsonTree::ParseQuickly(c.document));
    std::string error;
    std::optional<JsonTree> tree = JsonTree::Parse(c.document, error);
    if (c.error == nullptr) {
      ASSERT_TRUE(tree) << error;
      EXPECT_TRUE(tree->Root() == Thoroughly(c.document)->Root());
    } else {
      EXPECT_FALSE(tree);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace tcsim

// The repository reader on its own: defaults, derived values and every kind of bad input.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tcsim/Repository.h"

namespace tcsim {
namespace {

using ::testing::HasSubstr;

// Folder 1 names no parent and so lies directly under the root "$". The key "unknownKey" is passed
// over without an error.
TEST(ParseRepository, DerivesPathsCountsAndDefaults) {
  std::string error;
  auto repo = ParseRepository(R"({
    "folders": [{"id": 1, "name": "P"}, {"id": 2, "parent": 1, "name": "S", "local": "C:\\S"}],
    "files": [{"id": 10, "parent": 2, "name": "f",
               "revisions": [{"id": 100, "name": "1.1"}, {"id": 101, "name": "1.2", "reportedId": 7}]}],
    "unknownKey": [1, 2, 3]})",
                              error);
  // An assertion, not an expectation: the lines below dereference the result, which is empty after
  // a failure.
  ASSERT_TRUE(repo) << error;
  EXPECT_EQ(repo->connection, "tcsim");
  EXPECT_EQ(repo->user, "tcsim");
  EXPECT_EQ(repo->views, std::vector<std::string>{"Default"});
  EXPECT_FALSE(repo->browse);
  EXPECT_EQ(repo->latencyMs.checkOut, 0);
  EXPECT_EQ(repo->latencyMs.enumeration, 0);
  // No limit is an empty optional, not 0; a document that gives 0 is rejected.
  EXPECT_FALSE(repo->maxSessions);
  EXPECT_EQ(repo->folders[0].path, "$/P");
  // A path is the parent's path, a slash and the folder's own name: "$/P" and "S" give "$/P/S".
  EXPECT_EQ(repo->folders[1].path, "$/P/S");
  // S is the one folder in P, and f the one file in S; the document states neither count.
  EXPECT_EQ(repo->folders[0].folderCount, 1);
  EXPECT_EQ(repo->folders[1].fileCount, 1);
  const File& f = repo->files[0];
  // Without a "reportedId" a revision reports its own ID, here 100. Revision 101 gives one and
  // reports 7 instead.
  EXPECT_EQ(f.revisions[0].reportedId, 100u);
  EXPECT_EQ(f.revisions[1].reportedId, 7u);
  // A revision with none of "text", "base64" and "content" is accepted and has empty content.
  EXPECT_TRUE(f.revisions[0].content.bytes.empty());
  EXPECT_FALSE(f.revisions[0].content.fromFile);
}

TEST(ParseRepository, ReadsLatencyAndSessionLimit) {
  std::string error;
  // The key "enum" fills the field `enumeration`. "other" is ignored inside this object too, and
  // "checkOut", which is absent, stays 0.
  auto repo = ParseRepository(R"({"latencyMs": {"enum": 5, "other": 1}, "maxSessions": 3})", error);
  ASSERT_TRUE(repo) << error;
  EXPECT_EQ(repo->latencyMs.checkOut, 0);
  EXPECT_EQ(repo->latencyMs.enumeration, 5);
  EXPECT_EQ(repo->maxSessions, 3);
}

// The earlier member is not even checked for its type: "user": 5 and "1": "bad" would each be an
// error if they stood alone. The rule holds at the top level and in the nested maps, whose decimal
// keys become integers, negative ones included.
TEST(ParseRepository, OfTwoMembersWithOneNameTheLaterHolds) {
  std::string error;
  auto repo = ParseRepository(R"({"user": 5, "user": "b",
    "errors": {"enumFiles": {"1": "bad", "1": 6}}, "errorTexts": {"-1": "x", "-1": "y"}})",
                              error);
  ASSERT_TRUE(repo) << error;
  EXPECT_EQ(repo->user, "b");
  EXPECT_EQ(repo->errors.enumFiles.at(1), 6);
  EXPECT_EQ(repo->errorTexts.at(-1), "y");
}

// Text that is not JSON is reported by line and column. Well-formed JSON with a wrong value is
// reported by its path from the top, with indexes from 0, as in files[0].revisions[1].name.
TEST(ParseRepository, RejectsBadInputWithItsPlace) {
  struct Case {
    std::string json;
    const char* problem;
  };
  // Valid JSON, 100000 arrays deep. The reader has to get through the nesting without exhausting
  // the stack and then object only to the top level being an array.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  for (
      const Case& c : {
          Case{"", "line 1, column 1"},
          Case{"{\n\"user\": \"a\"\n\"x\": 1}", "line 3, column 3"},
          Case{"{\"user\": \"\xC3\"}", "line 1"},  // broken UTF-8
          Case{"[]", "top level: expected an object"},
          Case{deep, "top level: expected an object"},
          Case{R"({"user": 5})", "user: expected a text"},
          Case{R"({"views": "a"})", "views: expected an array"},
          Case{R"({"views": ["a", 1]})", "views[1]: expected a text"},
          Case{R"({"activeView": 1e400})", "1e400"},
          Case{R"({"activeView": 1.5})", "activeView: expected an integer"},
          Case{R"({"folders": [{"id": 0}]})", "folders[0].id: expected an integer from 1"},
          Case{R"({"folders": [{"id": 4294967296}]})", "folders[0].id"},
          Case{R"({"folders": [{"id": -1}]})", "folders[0].id"},
          Case{R"({"folders": [{"id": 18446744073709551615}]})", "folders[0].id"},
          Case{R"({"folders": [{"name": "x"}]})", "folders[0].id: missing"},
          Case{R"({"folders": [3]})", "folders[0]: expected an object"},
          Case{R"({"folders": [{"id": 1, "parent": 9}]})",
               "folders[0].parent: no folder with ID 9"},
          Case{R"({"folders": [{"id": 1, "parent": 2}, {"id": 2, "parent": 1}]})", "cycle"},
          Case{R"({"folders": [{"id": 1, "parent": 1}]})", "cycle"},
          Case{R"({"folders": [{"id": 1}, {"id": 1}]})", "folders[1].id: a second folder"},
          Case{R"({"files": [{"id": 1, "parent": 3}]})", "files[0].parent: no folder with ID 3"},
          Case{
              R"({"folders": [{"id": 1}], "files": [{"id": 5, "parent": 1}, {"id": 5, "parent": 1}]})",
              "files[1].id: a second file"},
          Case{R"({"files": [{"id": 1, "virtual": "yes"}]})",
               "files[0].virtual: expected true or false"},
          Case{R"({"files": [{"id": 1, "revisions": {}}]})",
               "files[0].revisions: expected an array"},
          Case{
              R"({"files": [{"id": 1, "revisions": [{"id": 2, "name": "a"}, {"id": 3, "name": "a"}]}]})",
              "files[0].revisions[1].name: a second revision named \"a\""},
          Case{R"({"files": [{"id": 1, "revisions": [{"id": 2, "text": "a", "base64": "YQ=="}]}]})",
               "files[0].revisions[0]: more than one of text, base64 and content"},
          Case{R"({"files": [{"id": 1, "revisions": [{"id": 2, "base64": "YQ="}]}]})",
               "invalid base64"},
          Case{R"({"files": [{"id": 1, "revisions": [{"id": 2, "base64": "Y*=="}]}]})",
               "invalid base64"},
          Case{R"({"files": [{"id": 1, "revisions": [{"id": 2, "content": ""}]}]})",
               "content: empty path"},
          Case{R"({"files": [{"id": 1, "revisions": [{"id": 2, "also": [{"text": "x"}]}]}]})",
               "files[0].revisions[0].also[0].name: missing"},
          Case{R"({"files": [{"id": 1, "revisions": [{"id": 2, "dosTime": 2147483648}]}]})",
               "files[0].revisions[0].dosTime"},
          Case{R"({"labels": [{"id": 1, "time": "2008-02-30T00:00:00"}]})", "labels[0].time"},
          Case{R"({"labels": [{"id": 1, "time": "1979-12-31T23:59:59"}]})", "labels[0].time"},
          Case{R"({"labels": [{"id": 1, "time": "2008-3-14T09:30:42"}]})", "labels[0].time"},
          Case{R"({"labels": [{"id": 1, "time": "2008-03-14 09:30:42"}]})", "labels[0].time"},
          Case{R"({"labels": [{"id": 1, "time": "2008-03-14T24:00:00"}]})", "labels[0].time"},
          Case{R"({"browse": 5})", "browse: expected an object"},
          Case{R"({"browse": {"text": "x"}})", "browse.id: missing"},
          Case{R"({"errors": {"enumFiles": {"abc": 1}}})",
               "errors.enumFiles.abc: expected a decimal key"},
          Case{R"({"errors": {"enumFiles": {"1": "x"}}})",
               "errors.enumFiles.1: expected an integer"},
          Case{R"({"errors": {"initialize": 4294967295}})", "errors.initialize"},
          Case{R"({"errorTexts": {"-1001": 5}})", "errorTexts.-1001: expected a text"},
          Case{R"({"errorTexts": {"9999999999": "x"}})", "errorTexts.9999999999: key out of range"},
          Case{R"({"latencyMs": 5})", "latencyMs: expected an object"},
          Case{R"({"latencyMs": {"checkOut": -1}})",
               "latencyMs.checkOut: expected an integer from 0 to 3600000"},
          Case{R"({"latencyMs": {"enum": 2.5}})", "latencyMs.enum: expected an integer"},
          Case{R"({"latencyMs": {"enum": "10"}})", "latencyMs.enum: expected an integer"},
          Case{R"({"maxSessions": 0})", "maxSessions: expected an integer from 1 to 1024"},
          Case{R"({"maxSessions": 1025})", "maxSessions: expected an integer from 1 to 1024"},
          Case{R"({"maxSessions": null})", "maxSessions: expected an integer"},
      }) {
    // The deeply nested document has 200000 characters, so only the first 80 go into the failure
    // message.
    SCOPED_TRACE(c.json.substr(0, 80));
    // A new string for each case, so that a message left by the previous one cannot satisfy the
    // check.
    std::string error;
    EXPECT_FALSE(ParseRepository(c.json, error));
    // Only a part has to match, so a case may name just the place, such as "labels[0].time", and
    // leave the wording open.
    EXPECT_THAT(error, HasSubstr(c.problem));
  }
}

// The four texts cover each padding: "AAECAwQF" has none and gives 6 bytes, "eQ==" gives one byte,
// "eHk=" gives two, and the empty text gives none.
TEST(ParseRepository, TimesAndBase64Decode) {
  std::string error;
  auto repo = ParseRepository(R"({"folders": [{"id": 1}], "files": [{"id": 2, "parent": 1,
    "revisions": [{"id": 3, "name": "a", "base64": "AAECAwQF"}, {"id": 4, "name": "b", "base64": "eQ=="},
                  {"id": 5, "name": "c", "base64": "eHk="}, {"id": 6, "name": "d", "base64": ""}]}]})",
                              error);
  ASSERT_TRUE(repo) << error;
  const auto& r = repo->files[0].revisions;
  // The length is explicit because the first byte is zero; a string built from the bare literal
  // would end there and be empty.
  EXPECT_EQ(r[0].content.bytes, std::string("\0\1\2\3\4\5", 6));
  EXPECT_EQ(r[1].content.bytes, "y");
  EXPECT_EQ(r[2].content.bytes, "xy");
  // An empty "base64" is a valid way to write empty content, while an empty path in "content" is
  // an error.
  EXPECT_EQ(r[3].content.bytes, "");
}

}  // namespace
}  // namespace tcsim

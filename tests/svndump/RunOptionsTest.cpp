// The options of a run: the time limit for joining, a trunk folder per root, and continuing a
// stopped dump so that it ends byte for byte as an uninterrupted run's.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/svndump/ConversionSession.h"
#include "tests/svndump/SvnJudge.h"

namespace {

using svndump_test::ConversionSession;
using svndump_test::SvnJudge;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Tree = std::map<std::string, std::string>;

// A revision record from "Revision-number: 8\n" on, numbered 9 instead.
std::string NumberedNine(std::string record) {
  record[17] = '9';
  return record;
}

#ifdef _WIN32
#define SKIP_WITHOUT_SVNADMIN() GTEST_SKIP() << "svnadmin runs on Linux only here"
#else
#define SKIP_WITHOUT_SVNADMIN() (void)0
#endif

// One author and comment throughout, each file once: only the time limit can cut it.
const char kSpacedRepository[] = R"({
  "folders": [{"id": 1, "parent": 0, "name": "P"}],
  "files": [
    {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "dev", "comments": "Work", "time": "2008-03-14T09:00:00",
       "text": "a1"}]},
    {"id": 11, "parent": 1, "name": "b.txt", "revisions": [
      {"id": 110, "name": "1.1", "author": "dev", "comments": "Work", "time": "2008-03-14T09:01:00",
       "text": "b1"}]},
    {"id": 12, "parent": 1, "name": "c.txt", "revisions": [
      {"id": 120, "name": "1.1", "author": "dev", "comments": "Work", "time": "2008-03-14T09:06:40",
       "text": "c1"}]},
    {"id": 13, "parent": 1, "name": "d.txt", "revisions": [
      {"id": 130, "name": "1.1", "author": "dev", "comments": "Work", "time": "2008-03-14T09:07:00",
       "text": "d1"}]}]
})";

TEST(MaxGap, AGroupEndsWhereTheNextCheckInIsMoreThanTheLimitAfterThePrevious) {
  // The gaps are 60 s, 340 s and 20 s.
  const struct {
    std::int32_t maxGap;
    int revisions;
  } cases[] = {{0, 1}, {400, 1}, {340, 1}, {339, 2}, {300, 2}, {59, 3}, {20, 3}, {19, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE("max gap " + std::to_string(c.maxGap));
    ConversionSession session;
    session.WriteRepository(kSpacedRepository);
    session.data.Settings.MaxGapSeconds = c.maxGap;
    ASSERT_TRUE(session.Convert({1}));
    EXPECT_EQ(session.data.Counts.Revisions, c.revisions);
    if (c.maxGap != 300) continue;
    SKIP_WITHOUT_SVNADMIN();
    SvnJudge judge(session.work.Path());
    ASSERT_TRUE(judge.Load(session.DumpPath()));
    EXPECT_EQ(judge.Youngest(), 2);
    EXPECT_EQ(judge.Tree(1, "trunk"), (Tree{{"a.txt", "a1"}, {"b.txt", "b1"}}));
    EXPECT_EQ(judge.Tree(2, "trunk"),
              (Tree{{"a.txt", "a1"}, {"b.txt", "b1"}, {"c.txt", "c1"}, {"d.txt", "d1"}}));
    EXPECT_EQ(judge.Date(2), "2008-03-14T09:06:40.0Z");
  }
}

// Two projects with the same name and the same paths inside.
const char kTwoProjects[] = R"({
  "folders": [{"id": 1, "parent": 0, "name": "Shop"}, {"id": 2, "parent": 1, "name": "src"},
              {"id": 5, "parent": 0, "name": "Shop"}, {"id": 6, "parent": 5, "name": "src"}],
  "files": [
    {"id": 10, "parent": 2, "name": "main.c", "revisions": [
      {"id": 100, "name": "1.1", "author": "dev", "comments": "One", "time": "2008-03-14T09:00:00",
       "text": "one"}]},
    {"id": 11, "parent": 1, "name": "readme", "revisions": [
      {"id": 110, "name": "1.1", "author": "dev", "comments": "One", "time": "2008-03-14T09:00:00",
       "text": "top"}]},
    {"id": 20, "parent": 6, "name": "main.c", "revisions": [
      {"id": 200, "name": "1.1", "author": "dev", "comments": "Two", "time": "2008-03-15T09:00:00",
       "text": "two"}]}],
  "labels": [{"id": 7, "name": "REL", "time": "2008-03-16T00:00:00"}]
})";

TEST(RootFolders, EachRootHasItsOwnTrunkFolderNamedUniquelyAndTagsCopyTheTrunk) {
  ConversionSession session;
  session.WriteRepository(kTwoProjects);
  session.data.Settings.RootFolders = true;
  // Display texts as the browse dialog gives them; the same last segment twice.
  session.onLoaded = [&] { session.data.RootTexts = {"$/Shop", "$/Archive/shop/"}; };
  ASSERT_TRUE(session.Convert({1, 5}));
  SKIP_WITHOUT_SVNADMIN();
  SvnJudge judge(session.work.Path());
  ASSERT_TRUE(judge.Load(session.DumpPath()));
  const Tree trunk = {{"Shop/", "<dir>"},          {"Shop/readme", "top"}, {"Shop/src/", "<dir>"},
                      {"Shop/src/main.c", "one"},  {"shop-2/", "<dir>"},   {"shop-2/src/", "<dir>"},
                      {"shop-2/src/main.c", "two"}};
  EXPECT_EQ(judge.Tree(3, "trunk"), trunk);
  EXPECT_EQ(judge.Tree(3, "tags/REL"), trunk);
}

// The warning about files meeting at one path once ignored the root folders: both main.c
// were said to meet at trunk/src/main.c while the dump put them apart.
TEST(RootFolders, FilesAtOnePathOfTwoRootsMeetOnlyWithoutRootFolders) {
  const std::string meeting =
      "Files 10, 20 meet at \"trunk/src/main.c\": their revisions follow one another there";
  for (const bool rootFolders : {false, true}) {
    SCOPED_TRACE(rootFolders ? "root folders" : "no root folders");
    ConversionSession session;
    session.WriteRepository(kTwoProjects);
    session.data.Settings.RootFolders = rootFolders;
    ASSERT_TRUE(session.Convert({1, 5}, 0));
    EXPECT_EQ(session.host.lines,
              rootFolders ? std::vector<std::string>{} : std::vector<std::string>{meeting});
  }
}

// ---------------------------------------------------------------------------------------
// Continuing a stopped dump.

// Folders added on the way, a file changed in a later revision, a renamed tag, labels before,
// between and after the groups.
const char kResumeRepository[] = R"({
  "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": "src"},
              {"id": 3, "parent": 2, "name": "deep"}, {"id": 4, "parent": 1, "name": "Docs"}],
  "files": [
    {"id": 10, "parent": 1, "name": "readme.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "dev1", "comments": "Initial",
       "time": "2008-01-02T10:00:00", "text": "hello\r\n"},
      {"id": 101, "name": "1.2", "author": "dev2", "comments": "Fix\r\nmore",
       "time": "2008-01-05T10:00:00", "text": "hello world\n"}]},
    {"id": 11, "parent": 3, "name": "main.c", "revisions": [
      {"id": 110, "name": "1.1", "author": "dev1", "comments": "Initial",
       "time": "2008-01-02T10:00:00", "text": "int main;"},
      {"id": 111, "name": "1.2", "author": "dev3", "comments": "Speed",
       "time": "2008-01-06T11:00:00", "text": "int main(void);"}]},
    {"id": 12, "parent": 4, "name": "index.htm", "revisions": [
      {"id": 120, "name": "1.1", "author": "j\u00fcrgen", "comments": "Docs",
       "time": "2008-01-04T10:00:00", "text": "<html>",
       "also": [{"name": "index.css", "text": "body{}"}]}]}],
  "labels": [
    {"id": 1, "name": "BEFORE", "time": "2008-01-01T08:00:00"},
    {"id": 2, "name": "rel/1.0", "comments": "first", "time": "2008-01-03T09:00:00"},
    {"id": 3, "name": "REL_1.0", "time": "2008-01-05T12:00:00"},
    {"id": 4, "name": "after", "comments": "Sp\u00e4ter", "time": "2009-01-01T00:00:00"}]
})";

class ResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.WriteRepository(kResumeRepository);
    ASSERT_TRUE(Convert(false));
    full = ReadFile(session.DumpPath());
  }

  // A fresh load of the same roots and a dump into the same file.
  bool Convert(bool resume, std::vector<std::uint32_t> roots = {1}) {
    session.data.ClearRecords();
    session.data.RootIDs.clear();
    session.data.RootTexts.clear();
    session.host.lines.clear();
    session.data.Settings.Resume = resume;
    return session.Convert(roots);
  }

  bool Logged(const std::string& start) const {
    for (const std::string& line : session.host.lines) {
      if (line.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  ConversionSession session;
  std::string full;
};

TEST_F(ResumeTest, ADumpCutAnywhereIsFinishedByteForByte) {
  // Every record boundary and the bytes either side of it, and a stride through the rest:
  // cuts inside headers, inside property blocks and content, between records, at the end.
  std::set<std::size_t> cuts = {0, full.size()};
  for (std::size_t at = 0; at < full.size(); at += 5) cuts.insert(at);
  for (std::size_t at = full.find("\n\n"); at != std::string::npos;
       at = full.find("\n\n", at + 1)) {
    for (std::size_t near = at; near < at + 4 && near <= full.size(); ++near) cuts.insert(near);
  }
  for (std::size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    WriteFile(session.DumpPath(), full.substr(0, cut));
    ASSERT_TRUE(Convert(true));
    ASSERT_EQ(ReadFile(session.DumpPath()), full);
  }
  SKIP_WITHOUT_SVNADMIN();
  SvnJudge judge(session.work.Path());
  EXPECT_TRUE(judge.Load(session.DumpPath()));
}

TEST_F(ResumeTest, AnAbortedRunIsFinishedByteForByte) {
  for (int abortAt = 1; abortAt <= 4; ++abortAt) {
    SCOPED_TRACE("aborted at pump " + std::to_string(abortAt));
    session.onLoaded = [&] {
      session.host.pumps = 0;
      session.host.onProcessMessages = [&] {
        if (session.host.pumps == abortAt) session.data.Aborted = true;
      };
    };
    ASSERT_TRUE(Convert(false));
    EXPECT_NE(ReadFile(session.DumpPath()), full);
    session.onLoaded = nullptr;
    session.host.onProcessMessages = nullptr;
    session.data.Aborted = false;

    ASSERT_TRUE(Convert(true));
    EXPECT_TRUE(Logged("Continuing after revision ")) << "nothing was kept";
    ASSERT_EQ(ReadFile(session.DumpPath()), full);
    // What this run wrote, not the first one: the kept revisions are not counted.
    EXPECT_LT(session.data.Counts.Revisions + session.data.Counts.Tags, 9);
  }
}

TEST_F(ResumeTest, ContinuingSaysWhereAndChecksOutOnlyWhatFollows) {
  // Cut inside the content of revision 5, the group of 2008-01-05 that changes readme.txt; a
  // cut inside its headers would keep only up to revision 3, since revision 4 is then the
  // last one the file holds whole.
  const std::size_t at = full.find("Revision-number: 6\n") - 5;
  WriteFile(session.DumpPath(), full.substr(0, at));
  ASSERT_TRUE(Convert(true));
  EXPECT_EQ(ReadFile(session.DumpPath()), full);
  EXPECT_TRUE(Logged("Continuing after revision 4 of 8"));
  EXPECT_FALSE(Logged("Writing SVN Revision 4 "));
  EXPECT_TRUE(Logged("Writing SVN Revision 5 "));
  // The two that follow, and of the kept ones the first, which shows that the client's CRCs
  // prove the rest, and index.htm, whose check-out left index.css beside it.
  EXPECT_TRUE(
      Logged("Kept file contents are proven by the client's CRC-32 and size, which the "
             "check-out of readme.txt revision 1.1 (ID 100) confirms"));
  EXPECT_EQ(session.data.Counts.FileRevisionsCheckedOut, 4);
}

TEST_F(ResumeTest, ARepositoryThatChangedOtherRootsOrAForeignFileAreRefusedUntouched) {
  const std::string cut = full.substr(0, full.find("Revision-number: 6\n") + 10);
  std::string changed = kResumeRepository;
  changed.replace(changed.find("\"Docs\","), 7, "\"Docz\",");
  const struct {
    const char* name;
    std::string dump;
    std::string repository;
    std::vector<std::uint32_t> roots;
    const char* reason;
  } cases[] = {
      {"changed comment",
       cut,
       changed,
       {1},
       "(revision 4), the file holds \"Docs\" where this run writes \"Docz\""},
      {"other roots", cut, kResumeRepository, {2}, "(revision 1, node trunk/readme.txt)"},
      {"more revisions than the history",
       full + NumberedNine(full.substr(full.find("Revision-number: 8\n"))),
       kResumeRepository,
       {1},
       "the file holds revision 9 where this run ends"},
      {"foreign text", "hello world\n", kResumeRepository, {1}, "not a dump that this program"},
      {"damaged header",
       full.substr(0, 80) + "X" + full.substr(81),
       kResumeRepository,
       {1},
       "not a dump that this program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    session.WriteRepository(c.repository);
    session.ResetClient();
    WriteFile(session.DumpPath(), c.dump);
    EXPECT_FALSE(Convert(true, c.roots));
    EXPECT_EQ(ReadFile(session.DumpPath()), c.dump);
    ASSERT_FALSE(session.host.lines.empty());
    EXPECT_NE(session.host.lines.back().find(c.reason), std::string::npos)
        << session.host.lines.back();
    EXPECT_EQ(session.host.lines.back().rfind("Cannot continue " + session.DumpPath(), 0), 0u);
  }
}

}  // namespace

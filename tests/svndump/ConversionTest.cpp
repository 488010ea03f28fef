/*
 * Runs whole conversions of small JSON repositories and checks the resulting dump, the lines
 * reported to the host and the state of the temporary directory. Each test writes its repository
 * into a ConversionSession, calls Convert, and then, where svnadmin is available, has an SvnJudge
 * load the dump and read back trees, logs, authors, dates and properties. The checks that need no
 * Subversion tools come from the session itself. HistoryTest shares one conversion among its tests
 * through static members; elsewhere a fresh session is built for each history, so no client state
 * carries over from one to the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/base/Mappings.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"
#include "tests/svndump/ConversionSession.h"
#include "tests/svndump/SvnJudge.h"

namespace {

using svndump_test::ConversionSession;
using svndump_test::SvnJudge;
using ::testing::Contains;
using ::testing::ElementsAre;
using testing_support::Join;
using testing_support::ReadFile;
using testing_support::WriteFile;
using Tree = std::map<std::string, std::string>;

#ifdef _WIN32
// GTEST_SKIP returns from the enclosing function, so the checks placed above the macro still run
// on Windows and those below it do not. It therefore fits only functions returning void.
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << why
#else
// The void expression keeps the macro usable as an ordinary statement with its semicolon and
// leaves the reason unevaluated.
#define SKIP_ON_WINDOWS(why) (void)0
#endif
#define SKIP_WITHOUT_SVNADMIN() SKIP_ON_WINDOWS("svnadmin runs on Linux only here")

// Files in the temporary directory that share the beginnings of checked-out names; the
// conversion must neither read nor touch them.
const std::map<std::string, std::string> kSentinels = {
    {"readme.txt", "sentinel: readme"}, {"index.css.old", "sentinel: index"},
    {"main.c~", "sentinel: main"},      {"logo.png", "sentinel: logo"},
    {"b.txt", "sentinel: b"},
};

// The entries directly below the listed path.
Tree TopLevel(const Tree& tree) {
  Tree top;
  for (const auto& [path, content] : tree) {
    const std::size_t slash = path.find('/');
    // Directories are listed with a trailing slash, so an entry is kept when it has no slash or
    // its first slash is its last character. "BEFORE/" has its slash at 6 and a size of 7 and
    // stays; "BEFORE/readme.txt" goes.
    if (slash == std::string::npos || slash + 1 == path.size()) top[path] = content;
  }
  return top;
}

// To be called after the session has created its temporary directory and before Convert, so that
// the files are there during every check-out.
void PlaceSentinels(const std::string& dir) {
  for (const auto& [name, bytes] : kSentinels) WriteFile(Join(dir, name), bytes);
}

// Compares the full listing, so a leftover check-out directory fails it just as a deleted sentinel
// does. The expected names come out of a map and are thus sorted, and the vector comparison needs
// the listing in that same order.
void ExpectOnlySentinels(const std::string& dir) {
  std::vector<std::string> expected;
  for (const auto& entry : kSentinels) expected.push_back(entry.first);
  EXPECT_EQ(platform::ListDirectory(dir), expected);
  for (const auto& [name, bytes] : kSentinels) EXPECT_EQ(ReadFile(Join(dir, name)), bytes) << name;
}

// ---------------------------------------------------------------------------------------
// The smallest history with a tag: byte for byte.

const char kSmallRepository[] = R"({
  "folders": [{"id": 1, "parent": 0, "name": "Proj"}, {"id": 2, "parent": 1, "name": "src"}],
  "files": [{"id": 10, "parent": 2, "name": "a.txt", "local": "C:\\work\\src", "revisions": [
    {"id": 100, "name": "1.1", "author": "dev1", "comments": "Fix",
     "time": "2008-03-14T09:30:42", "text": "one\n"},
    {"id": 101, "name": "1.2", "author": "dev1", "comments": "More",
     "time": "2008-03-15T10:00:00", "text": "two\n"}]}],
  "labels": [{"id": 5, "name": "REL_1", "comments": "Release", "time": "2008-03-14T12:00:00"}]
})";

// The property lengths count every byte from the first K line through the newline after PROPS-END.
// Revision 0 has only the date: 4 + 9 + 5 + 23 + 10 = 51. Revision 1 adds 20 bytes for the log
// "Fix" and 25 for the author, giving 96; the tag has a 24-byte log and no author, giving 75. A
// changed text in the repository above therefore changes these numbers too. The root folder Proj
// does not appear as a path, since its content becomes trunk itself.
const char kSmallDump[] =
    "SVN-fs-dump-format-version: 1\n\n"
    "Revision-number: 0\nProp-content-length: 51\nContent-length: 51\n\n"
    "K 8\nsvn:date\nV 22\n2008-03-14T09:30:42.0Z\nPROPS-END\n\n"
    "Revision-number: 1\nProp-content-length: 96\nContent-length: 96\n\n"
    "K 7\nsvn:log\nV 3\nFix\nK 10\nsvn:author\nV 4\ndev1\n"
    "K 8\nsvn:date\nV 22\n2008-03-14T09:30:42.0Z\nPROPS-END\n\n"
    "Node-path: trunk\nNode-kind: dir\nNode-action: add\n\n"
    "Node-path: trunk/src\nNode-kind: dir\nNode-action: add\nContent-length: 0\n\n\n"
    "Node-path: trunk/src/a.txt\nNode-kind: file\nNode-action: add\n"
    "Text-content-length: 4\nContent-length: 4\n\none\n\n"
    "Revision-number: 2\nProp-content-length: 75\nContent-length: 75\n\n"
    "K 7\nsvn:log\nV 7\nRelease\nK 8\nsvn:date\nV 22\n2008-03-14T12:00:00.0Z\nPROPS-END\n\n"
    "Node-path: tags\nNode-kind: dir\nNode-action: add\n\n"
    "Node-path: tags/REL_1\nNode-kind: dir\nNode-action: add\n"
    "Node-copyfrom-rev: 1\nNode-copyfrom-path: trunk\n\n"
    "Revision-number: 3\nProp-content-length: 97\nContent-length: 97\n\n"
    "K 7\nsvn:log\nV 4\nMore\nK 10\nsvn:author\nV 4\ndev1\n"
    "K 8\nsvn:date\nV 22\n2008-03-15T10:00:00.0Z\nPROPS-END\n\n"
    "Node-path: trunk/src/a.txt\nNode-kind: file\nNode-action: change\n"
    "Text-content-length: 4\nContent-length: 4\n\ntwo\n\n";

// The label's time lies between the two check-ins, so the tag has to become revision 2 and copy
// trunk from revision 1, pushing the second check-in to revision 3.
TEST(SmallHistory, DumpIsByteExactAndLoads) {
  ConversionSession session;
  session.WriteRepository(kSmallRepository);
  ASSERT_TRUE(session.Convert({1}));
  EXPECT_EQ(ReadFile(session.DumpPath()), kSmallDump);
  EXPECT_THAT(session.host.lines, Contains("Writing SVN Revision 1 from TC Revisionindizes 0-0"));
  EXPECT_THAT(session.host.lines, Contains("Writing SVN Revision 2 from TC Label REL_1"));
  EXPECT_EQ(session.host.progressMaximum, 1);

  // The byte comparison and the host lines are checked above this point so that they also count on
  // Windows.
  SKIP_WITHOUT_SVNADMIN();
  SvnJudge judge(session.work.Path());
  ASSERT_TRUE(judge.Load(session.DumpPath()));
  EXPECT_EQ(judge.Youngest(), 3);
  // The judge's paths are relative to the directory asked for. The tag must still show "one"
  // although trunk moves on to "two" in the next revision.
  EXPECT_EQ(judge.Tree(2, "tags/REL_1"), (Tree{{"src/", "<dir>"}, {"src/a.txt", "one\n"}}));
  EXPECT_EQ(judge.Tree(3, "trunk/src"), (Tree{{"a.txt", "two\n"}}));
}

// Pins the order of the report lines for one check-out at the highest verbosity used here, by
// finding the line for revision ID 100 and reading its neighbours by offset.
TEST(SmallHistory, CheckOutInformationAtVerbosityThree) {
  ConversionSession session;
  session.WriteRepository(kSmallRepository);
  ASSERT_TRUE(session.Convert({1}, 3));
  const auto& lines = session.host.lines;
  const auto at =
      std::find(lines.begin(), lines.end(), "VcsCheckOutFileEx(): Checked out RevisionID:100");
  ASSERT_NE(at, lines.end());
  ASSERT_GE(lines.end() - at, 10);
  EXPECT_EQ(*(at - 1), "Checking out C:\\work\\src a.txt");
  EXPECT_EQ(at[1], "coinfo.Comments=Fix");
  EXPECT_EQ(at[2], "coinfo.Extra=");
  EXPECT_EQ(at[3], "coinfo.Revision=1.1");
  // rfind with position 0 matches only at the start, so this is a prefix test: the path must lie
  // under the temporary directory, while the rest of it is left open.
  EXPECT_EQ(at[4].rfind("coinfo.LocalPath=" + session.TempDir(), 0), 0u) << at[4];
  EXPECT_EQ(at[5], "coinfo.VersionID=100");
  EXPECT_EQ(at[6], "coinfo.AssignVersionID=0");
  EXPECT_EQ(at[7], "coinfo.Overwrite=-1");
  EXPECT_EQ(at[8], "coinfo.Lock=0");
  EXPECT_EQ(at[9].rfind(session.TempDir(), 0), 0u) << at[9];  // the file found
  EXPECT_EQ(at[10], "add node for trunk/src/a.txt (-1)");
}

// ---------------------------------------------------------------------------------------
// A history with nested folders, multi-file check-outs, case changes, MIME types, mapped
// authors, non-ASCII texts and labels before, between, at and after the groups.

const char kHistoryRepository[] = R"({
  "folders": [
    {"id": 1, "parent": 0, "name": "P"},
    {"id": 10, "parent": 1, "name": "src"},
    {"id": 11, "parent": 10, "name": "deep"},
    {"id": 12, "parent": 11, "name": "er"},
    {"id": 20, "parent": 1, "name": "docs"}],
  "files": [
    {"id": 100, "parent": 1, "name": "readme.txt", "revisions": [
      {"id": 1000, "name": "1.1", "author": "dev1", "comments": "Initial",
       "time": "2008-01-02T10:00:00", "text": "hello\r\n"},
      {"id": 1001, "name": "1.2", "author": "dev2", "comments": "Fix typo\r\nsecond line",
       "time": "2008-01-05T10:00:00", "text": "hello world\n"}]},
    {"id": 101, "parent": 12, "name": "main.c", "revisions": [
      {"id": 1010, "name": "1.1", "author": "dev1", "comments": "Initial",
       "time": "2008-01-02T10:00:00", "text": "int main;"},
      {"id": 1011, "name": "1.2", "author": "dev1", "comments": "Initial",
       "time": "2008-01-02T11:00:00", "text": "int main(void);"}]},
    {"id": 102, "parent": 20, "name": "index.htm", "revisions": [
      {"id": 1020, "name": "1.1", "author": "j\u00fcrgen", "comments": "Docs Gr\u00fc\u00dfe",
       "time": "2008-01-04T10:00:00", "text": "<html>",
       "also": [{"name": "index.css", "text": "body{}"}, {"name": "other.txt", "text": "stray"}]},
      {"id": 1021, "name": "1.2", "author": "dev2", "comments": "Fix typo\r\nsecond line",
       "time": "2008-01-05T10:00:00", "text": "<html>2",
       "also": [{"name": "INDEX.CSS", "text": "body{2}"}]}]},
    {"id": 103, "parent": 20, "name": "logo.png", "revisions": [
      {"id": 1030, "name": "1.1", "author": "j\u00fcrgen", "comments": "Docs Gr\u00fc\u00dfe",
       "time": "2008-01-04T10:00:00", "base64": "iVBORw0KGgoAAP8="}]},
    {"id": 104, "parent": 1, "name": "empty.txt", "readOnly": true, "revisions": [
      {"id": 1040, "name": "1.1", "author": "j\u00fcrgen", "comments": "Docs Gr\u00fc\u00dfe",
       "time": "2008-01-04T10:00:00"}]},
    {"id": 105, "parent": 1, "name": "caf\u00e9.txt", "revisions": [
      {"id": 1050, "name": "1.1", "author": "j\u00fcrgen", "comments": "Docs Gr\u00fc\u00dfe",
       "time": "2008-01-04T10:00:00", "text": "Gr\u00fc\u00dfe\n"}]}],
  "labels": [
    {"id": 2, "name": "rel/1.0", "comments": "first", "time": "2008-01-03T09:00:00"},
    {"id": 1, "name": "BEFORE", "time": "2008-01-01T08:00:00"},
    {"id": 3, "name": "at", "time": "2008-01-04T10:00:00"},
    {"id": 4, "name": "AT", "time": "2008-01-04T10:00:00"},
    {"id": 5, "name": "after", "comments": "Sp\u00e4ter\r\nmehr", "time": "2009-01-01T00:00:00"}]
})";

// The explicit length is needed because the data contains zero bytes; built from the bare literal,
// the string would end after 8 bytes. The 11 bytes are what the base64 text of logo.png decodes
// to.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\xFF", 11);

// main.c's two revisions share author and comment; the first is visible in a revision of
// its own (it was once hidden inside one revision with the second).
const Tree kTrunk0 = {{"readme.txt", "hello\r\n"},
                      {"src/", "<dir>"},
                      {"src/deep/", "<dir>"},
                      {"src/deep/er/", "<dir>"},
                      {"src/deep/er/main.c", "int main;"}};

// Differs from the tree before it in the text of main.c alone, which shows that the check-in an
// hour later got its own revision.
const Tree kTrunk1 = {{"readme.txt", "hello\r\n"},
                      {"src/", "<dir>"},
                      {"src/deep/", "<dir>"},
                      {"src/deep/er/", "<dir>"},
                      {"src/deep/er/main.c", "int main(void);"}};

// The trunk after the check-ins of 4 January. index.css is expected although it is no file of its
// own in the repository: it arrives with the check-out of index.htm, whose beginning it shares.
// other.txt arrives the same way but does not share it, so it must be absent here.
Tree Trunk4() {
  Tree tree = kTrunk1;
  tree["docs/"] = "<dir>";
  tree["docs/index.htm"] = "<html>";
  tree["docs/index.css"] = "body{}";
  tree["docs/logo.png"] = kPng;
  // This revision has no text in the repository and its file is marked read-only; it must still
  // appear, as an empty file.
  tree["empty.txt"] = "";
  // The literal is split before the "e" because a hex escape takes in all hex digits that follow;
  // joined up, \x9F and "e" would be read as one oversized escape.
  tree["caf\xC3\xA9.txt"] =
      "Gr\xC3\xBC\xC3\x9F"
      "e\n";
  return tree;
}

// The second check-out of index.htm delivers its companion as INDEX.CSS. That must change the
// existing docs/index.css and not add a second file that differs in case only.
Tree Trunk7() {
  Tree tree = Trunk4();
  tree["readme.txt"] = "hello world\n";
  tree["docs/index.htm"] = "<html>2";
  tree["docs/index.css"] = "body{2}";
  return tree;
}

// One conversion of the history, loaded once, shared by the tests that judge it.
class HistoryTest : public ::testing::Test {
 protected:
  // Order matters here: the sentinels and both mappings must be in place before Convert. Verbosity
  // 0 restricts the host's lines to level zero, which the test of the renamed tags relies on.
  // Results are only stored, and SetUp asserts them, so a failed conversion shows up in each test
  // of the suite.
  static void SetUpTestSuite() {
    session_ = new ConversionSession;
    session_->WriteRepository(kHistoryRepository);
    PlaceSentinels(session_->TempDir());
    // Only dev1 is mapped, so dev2 and the non-ASCII author must come through under their own
    // names. Likewise css has no MIME type, which gives the property test its negative case.
    session_->mappings.Authors.LoadFromBytes("dev1=Developer One\n");
    session_->mappings.MimeTypes.LoadFromBytes("png=image/png\nhtm=text/html\n");
    converted_ = session_->Convert({1}, 0);
    judge_ = new SvnJudge(session_->work.Path());
#ifndef _WIN32
    // The judge needs svnadmin to load the dump, so loaded_ stays false on Windows; SetUp skips
    // before looking at it.
    loaded_ = judge_->Load(session_->DumpPath());
#endif
  }
  // The judge goes first because it works inside the session's scratch directory.
  static void TearDownTestSuite() {
    delete judge_;
    delete session_;
  }
  // The conversion is asserted ahead of the skip so that its failure is reported on Windows as
  // well. A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
  // use the judge without checking it.
  void SetUp() override {
    ASSERT_TRUE(converted_);
    SKIP_WITHOUT_SVNADMIN();
    ASSERT_TRUE(loaded_);
  }

  // Static because googletest builds a new fixture object for each test, while the conversion is
  // to run once.
  static ConversionSession* session_;
  static SvnJudge* judge_;
  static bool converted_;
  static bool loaded_;
};

ConversionSession* HistoryTest::session_ = nullptr;
SvnJudge* HistoryTest::judge_ = nullptr;
bool HistoryTest::converted_ = false;
bool HistoryTest::loaded_ = false;

// Nine revisions are four groups of check-ins (1, 3, 5, 8) and five tags (2, 4, 6, 7, 9). Revision
// 9 is a tag, so trunk must read the same there as in revision 8.
TEST_F(HistoryTest, EveryFileAtEveryRevision) {
  EXPECT_EQ(judge_->Youngest(), 9);
  EXPECT_EQ(judge_->Tree(1, "trunk"), kTrunk0);
  EXPECT_EQ(judge_->Tree(3, "trunk"), kTrunk1);
  EXPECT_EQ(judge_->Tree(5, "trunk"), Trunk4());
  EXPECT_EQ(judge_->Tree(8, "trunk"), Trunk7());
  EXPECT_EQ(judge_->Tree(9, "trunk"), Trunk7());
}

// Revisions made from labels carry the label's comment and time but no author, and a label without
// a comment gives an empty log.
TEST_F(HistoryTest, LogAuthorAndDateOfEveryRevision) {
  struct Expected {
    int revision;
    std::string log, author, date;
  };
  // BEFORE is dated ahead of the first check-in and still comes second, since a tag needs a trunk
  // to copy. The revisions with two-line comments show CR LF from the repository turned into a
  // single LF.
  const std::vector<Expected> cases = {
      {1, "Initial", "Developer One", "2008-01-02T10:00:00"},
      {2, "", "", "2008-01-01T08:00:00"},
      {3, "Initial", "Developer One", "2008-01-02T11:00:00"},
      {4, "first", "", "2008-01-03T09:00:00"},
      {5,
       "Docs Gr\xC3\xBC\xC3\x9F"
       "e",
       "j\xC3\xBCrgen", "2008-01-04T10:00:00"},
      {6, "", "", "2008-01-04T10:00:00"},
      {7, "", "", "2008-01-04T10:00:00"},
      {8, "Fix typo\nsecond line", "dev2", "2008-01-05T10:00:00"},
      {9, "Sp\xC3\xA4ter\nmehr", "", "2009-01-01T00:00:00"},
  };
  // Revision 0 has no check-in of its own and takes the date of the first one.
  EXPECT_EQ(judge_->Date(0).rfind("2008-01-02T10:00:00", 0), 0u);
  for (const Expected& e : cases) {
    EXPECT_EQ(judge_->Log(e.revision), e.log) << e.revision;
    EXPECT_EQ(judge_->Author(e.revision), e.author) << e.revision;
    // Compared as a prefix, to the second; the dump adds a fraction and a Z behind it, as in
    // "2008-03-14T09:30:42.0Z".
    EXPECT_EQ(judge_->Date(e.revision).rfind(e.date, 0), 0u) << e.revision;
  }
}

// A tag copies the trunk as it stood at the label's time: a label between two groups must not
// pick up the later group, and one after the last group must not be dropped. Labels reached
// together are tagged oldest first (BEFORE is delivered after rel/1.0), so dates never fall.
TEST_F(HistoryTest, TagsHoldTheTrunkAtTheirLabelsTime) {
  // The slash in "rel/1.0" would otherwise make a folder "rel" with "1.0" inside, so it becomes an
  // underscore. "AT" and "at" would be two names to Subversion, yet they count as the same here
  // and the second one is numbered.
  const Tree tags = TopLevel(judge_->Tree(9, "tags"));
  EXPECT_EQ(tags, (Tree{{"BEFORE/", "<dir>"},
                        {"rel_1.0/", "<dir>"},
                        {"at/", "<dir>"},
                        {"AT-2/", "<dir>"},
                        {"after/", "<dir>"}}));
  EXPECT_EQ(judge_->Tree(2, "tags/BEFORE"), kTrunk0);
  EXPECT_EQ(judge_->Tree(4, "tags/rel_1.0"), kTrunk1);
  // The label "at" has exactly the time of the check-ins of 4 January, so equality counts as
  // included: the tag must hold that group.
  EXPECT_EQ(judge_->Tree(6, "tags/at"), Trunk4());
  EXPECT_EQ(judge_->Tree(7, "tags/AT-2"), Trunk4());
  EXPECT_EQ(judge_->Tree(9, "tags/after"), Trunk7());
}

// Read at revision 7, the last one before the files change again. An empty result stands for a
// file without the property, as expected for index.css, whose extension is not mapped.
TEST_F(HistoryTest, MimeTypesOnAddedFilesOnly) {
  EXPECT_EQ(judge_->Property(7, "trunk/docs/logo.png", "svn:mime-type"), "image/png");
  EXPECT_EQ(judge_->Property(7, "trunk/docs/index.htm", "svn:mime-type"), "text/html");
  EXPECT_EQ(judge_->Property(7, "trunk/docs/index.css", "svn:mime-type"), "");
}

// ElementsAre demands these two lines, in this order and nothing else, so any further message at
// level zero, such as a check-out failure, breaks the test.
TEST_F(HistoryTest, RenamedTagsAreTheOnlyLevelZeroLines) {
  EXPECT_THAT(session_->host.lines, ElementsAre("Renamed tag \"rel/1.0\" to \"rel_1.0\"",
                                                "Renamed tag \"AT\" to \"AT-2\""));
}

// Check-outs once went to the temporary directory itself, where files of the same beginning
// were read into the dump and deleted.
TEST_F(HistoryTest, FilesInTheTemporaryDirectoryAreLeftAlone) {
  ExpectOnlySentinels(session_->TempDir());
  // Each sentinel's text starts with this word and no text of the history contains it, so a single
  // hit means that a foreign file was read into the dump.
  EXPECT_EQ(ReadFile(session_->DumpPath()).find("sentinel"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Histories shaped like real ones that once converted "successfully" into a wrong or
// unloadable dump: one small repository each, loaded by plain svnadmin and read back.

struct ExpectedRevision {
  // The date is a prefix, without fraction and zone; an empty author means that the revision has
  // none, as with tags.
  std::string log, author, date;
  std::string path;  // "trunk" or the tag's path
  Tree tree;         // everything below `path` at this revision
};

// The entry at index i describes revision i + 1, and the number of entries must equal the youngest
// revision, so tags need entries as well as check-ins.
struct HistoryCase {
  const char* fault;
  std::string repository;
  std::vector<std::uint32_t> roots;
  // The expected result of Convert. False does not mean an empty dump: the revisions below are
  // checked either way.
  bool converted;
  // All lines the host receives at verbosity 0, in order; an empty list requires silence.
  std::vector<std::string> levelZero;
  std::vector<ExpectedRevision> revisions;  // from revision 1 on
};

// Wraps the files in a repository with the single root folder 1, so files with parent 1 land
// directly in trunk. Both arguments are complete JSON arrays, brackets included.
std::string OneRoot(const std::string& files, const std::string& labels = "[]") {
  return R"({"folders": [{"id": 1, "parent": 0, "name": "P"}], "files": )" + files +
         R"(, "labels": )" + labels + "}";
}

// The arguments are pasted into the JSON unescaped, so a caller wanting a line end writes "\\r\\n"
// for the JSON parser to decode. extra follows the text's closing quote and must begin with a
// comma, as in `, "writtenAs": "dots"`.
std::string Rev(int id, const std::string& name, const std::string& author,
                const std::string& comments, const std::string& time, const std::string& text,
                const std::string& extra = "") {
  return R"({"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "author": ")" +
         author + R"(", "comments": ")" + comments + R"(", "time": ")" + time + R"(", "text": ")" +
         text + "\"" + extra + "}";
}

// Takes the revisions as a comma-separated list without brackets, which it adds itself.
std::string File(int id, int parent, const std::string& name, const std::string& revisions) {
  return R"({"id": )" + std::to_string(id) + R"(, "parent": )" + std::to_string(parent) +
         R"(, "name": ")" + name + R"(", "revisions": [)" + revisions + "]}";
}

// Two root folders whose contents both go to trunk, so equal names below them collide. The list
// has no brackets, which lets a case append further folders.
const char kTwoRoots[] =
    R"({"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 0, "name": "Q"})";

// Builds the table for the test below. Each case holds just the files, labels and times needed to
// provoke one situation, together with the complete outcome.
std::vector<HistoryCase> HistoryCases() {
  const std::string jan = "2008-01-01T10:00:00", feb = "2008-02-01T10:00:00",
                    mar = "2008-03-01T10:00:00";
  std::vector<HistoryCase> cases;

  // Author and comment never differ here, so only time and labels can separate the three
  // check-ins. util.c, two seconds after main.c, must still join the first revision, which keeps
  // the earlier time. The label dates in mid-January and mid-February then have to find the
  // January and February texts.
  cases.push_back(
      {"one author with empty comments once became one revision over labels",
       OneRoot("[" +
                   File(10, 1, "main.c",
                        Rev(100, "1.1", "ann", "", jan, "jan") + "," +
                            Rev(101, "1.2", "ann", "", feb, "feb") + "," +
                            Rev(102, "1.3", "ann", "", mar, "mar")) +
                   "," +
                   File(11, 1, "util.c", Rev(110, "1.1", "ann", "", "2008-01-01T10:00:02", "u")) +
                   "]",
               R"([{"id": 1, "name": "REL_1_0", "time": "2008-01-15T10:00:00"},
                   {"id": 2, "name": "REL_2_0", "time": "2008-02-15T10:00:00"}])"),
       {1},
       true,
       {},
       {{"", "ann", jan, "trunk", {{"main.c", "jan"}, {"util.c", "u"}}},
        {"", "", "2008-01-15T10:00:00", "tags/REL_1_0", {{"main.c", "jan"}, {"util.c", "u"}}},
        {"", "ann", feb, "trunk", {{"main.c", "feb"}, {"util.c", "u"}}},
        {"", "", "2008-02-15T10:00:00", "tags/REL_2_0", {{"main.c", "feb"}, {"util.c", "u"}}},
        {"", "ann", mar, "trunk", {{"main.c", "mar"}, {"util.c", "u"}}}}});

  // The second revision was made at 10:00:01 but is expected at 10:00:00, because times are kept
  // in steps of two seconds. With equal times, ordering by author or comment would put adam's "fix
  // typo" ahead of zoe's "initial", so the order within the file has to decide.
  cases.push_back(
      {"one file's revisions in one tick once ran backwards",
       OneRoot("[" +
               File(10, 1, "a.txt",
                    Rev(100, "1.1", "zoe", "initial", "2008-01-01T10:00:00", "old") + "," +
                        Rev(101, "1.2", "adam", "fix typo", "2008-01-01T10:00:01", "new")) +
               "]"),
       {1},
       true,
       {},
       {{"initial", "zoe", jan, "trunk", {{"a.txt", "old"}}},
        {"fix typo", "adam", jan, "trunk", {{"a.txt", "new"}}}}});

  // A packed DOS date counts years from 1980 in its top seven bits. 2044 is year 64 and the first
  // to set the highest bit, which a signed comparison takes for a negative number; 2045 lies
  // beyond that limit. The labels are delivered latest first, so the tags must also be sorted by
  // time.
  cases.push_back({"a time from 2044 on once sorted before 1980",
                   OneRoot("[" +
                               File(10, 1, "a.txt",
                                    Rev(100, "1.1", "ann", "", "1999-06-01T12:00:00", "old") + "," +
                                        Rev(101, "1.2", "ann", "", "2045-06-01T12:00:00", "new")) +
                               "]",
                           R"([{"id": 2, "name": "LATE", "time": "2046-01-01T00:00:00"},
                   {"id": 1, "name": "EARLY", "time": "2000-01-01T00:00:00"}])"),
                   {1},
                   true,
                   {},
                   {{"", "ann", "1999-06-01T12:00:00", "trunk", {{"a.txt", "old"}}},
                    {"", "", "2000-01-01T00:00:00", "tags/EARLY", {{"a.txt", "old"}}},
                    {"", "ann", "2045-06-01T12:00:00", "trunk", {{"a.txt", "new"}}},
                    {"", "", "2046-01-01T00:00:00", "tags/LATE", {{"a.txt", "new"}}}}});

  // Subversion accepts only LF as the line end in its own text properties. Both forms are covered:
  // the pair CR LF must shrink to one LF, and a lone CR must become one.
  cases.push_back(
      {"an author with line ends once made an unloadable dump",
       OneRoot("[" + File(10, 1, "a.txt", Rev(100, "1.1", "dev\\r\\none", "x", jan, "a")) + "," +
               File(11, 1, "b.txt", Rev(110, "1.1", "lone\\rcr", "y", feb, "b")) + "]"),
       {1},
       true,
       {},
       {{"x", "dev\none", jan, "trunk", {{"a.txt", "a"}}},
        {"y", "lone\ncr", feb, "trunk", {{"a.txt", "a"}, {"b.txt", "b"}}}}});

  // Whichever comes first in time keeps the name. The folder build exists from January, so
  // February's file becomes build-2; lib is the reverse, with the file first and the folder
  // renamed. The number goes before an extension, hence notes-2.txt. The March revision of build
  // must follow its file to build-2 without a second message.
  cases.push_back({"a file and a folder at one path once made an unloadable dump",
                   std::string(R"({"folders": [)") + kTwoRoots + R"(,
          {"id": 3, "parent": 1, "name": "build"}, {"id": 4, "parent": 1, "name": "lib"},
          {"id": 5, "parent": 1, "name": "notes.txt"}], "files": [)" +
                       File(10, 3, "x.txt", Rev(100, "1.1", "ann", "one", jan, "x")) + "," +
                       File(11, 2, "build",
                            Rev(110, "1.1", "ann", "two", feb, "b1") + "," +
                                Rev(111, "1.2", "ann", "three", mar, "b2")) +
                       "," + File(12, 2, "lib", Rev(120, "1.1", "ann", "one", jan, "l")) + "," +
                       File(13, 4, "y.txt", Rev(130, "1.1", "ann", "two", feb, "y")) + "," +
                       File(14, 5, "z.txt", Rev(140, "1.1", "ann", "one", jan, "z")) + "," +
                       File(15, 2, "notes.txt", Rev(150, "1.1", "ann", "two", feb, "n")) + "]}",
                   {1, 2},
                   true,
                   {"Renamed file \"trunk/build\" to \"trunk/build-2\"",
                    "Renamed folder \"trunk/lib\" to \"trunk/lib-2\"",
                    "Renamed file \"trunk/notes.txt\" to \"trunk/notes-2.txt\""},
                   {{"one",
                     "ann",
                     jan,
                     "trunk",
                     {{"build/", "<dir>"},
                      {"build/x.txt", "x"},
                      {"lib", "l"},
                      {"notes.txt/", "<dir>"},
                      {"notes.txt/z.txt", "z"}}},
                    {"two",
                     "ann",
                     feb,
                     "trunk",
                     {{"build/", "<dir>"},
                      {"build/x.txt", "x"},
                      {"lib", "l"},
                      {"notes.txt/", "<dir>"},
                      {"notes.txt/z.txt", "z"},
                      {"build-2", "b1"},
                      {"lib-2/", "<dir>"},
                      {"lib-2/y.txt", "y"},
                      {"notes-2.txt", "n"}}},
                    {"three",
                     "ann",
                     mar,
                     "trunk",
                     {{"build/", "<dir>"},
                      {"build/x.txt", "x"},
                      {"lib", "l"},
                      {"notes.txt/", "<dir>"},
                      {"notes.txt/z.txt", "z"},
                      {"build-2", "b2"},
                      {"lib-2/", "<dir>"},
                      {"lib-2/y.txt", "y"},
                      {"notes-2.txt", "n"}}}}});

  // The obvious substitutes are taken, but only later: x.c would become x-2.c in February, while a
  // real x-2.c first appears in March. The choice must therefore consider all paths of the history
  // and not just those written so far, which gives x-3.c and, for the folder, lib-3.
  cases.push_back(
      {"a renamed file or folder once took the name of a later real one",
       std::string(R"({"folders": [{"id": 1, "parent": 0, "name": "P"},
          {"id": 2, "parent": 1, "name": "x.c"}, {"id": 3, "parent": 1, "name": "lib"},
          {"id": 4, "parent": 1, "name": "lib-2"}], "files": [)") +
           File(10, 1, "x.c", Rev(100, "1.1", "ann", "two", feb, "x")) + "," +
           File(11, 1, "x-2.c", Rev(110, "1.1", "ann", "three", mar, "y")) + "," +
           File(12, 1, "lib", Rev(120, "1.1", "ann", "one", jan, "l")) + "," +
           File(20, 2, "in.txt", Rev(200, "1.1", "ann", "one", jan, "i")) + "," +
           File(30, 3, "a.txt", Rev(300, "1.1", "ann", "two", feb, "a")) + "," +
           File(40, 4, "b.txt", Rev(400, "1.1", "ann", "three", mar, "b")) + "]}",
       {1},
       true,
       {"Renamed file \"trunk/x.c\" to \"trunk/x-3.c\"",
        "Renamed folder \"trunk/lib\" to \"trunk/lib-3\""},
       {{"one", "ann", jan, "trunk", {{"lib", "l"}, {"x.c/", "<dir>"}, {"x.c/in.txt", "i"}}},
        {"two",
         "ann",
         feb,
         "trunk",
         {{"lib", "l"},
          {"x.c/", "<dir>"},
          {"x.c/in.txt", "i"},
          {"x-3.c", "x"},
          {"lib-3/", "<dir>"},
          {"lib-3/a.txt", "a"}}},
        {"three",
         "ann",
         mar,
         "trunk",
         {{"lib", "l"},
          {"x.c/", "<dir>"},
          {"x.c/in.txt", "i"},
          {"x-3.c", "x"},
          {"lib-3/", "<dir>"},
          {"lib-3/a.txt", "a"},
          {"x-2.c", "y"},
          {"lib-2/", "<dir>"},
          {"lib-2/b.txt", "b"}}}}});

  // Names that the code page folds to one: on Windows "?" cannot stand in a file name, so
  // the stand-in cannot check them out there.
#ifdef _WIN32
  const std::string foldedFiles[2] = {"", ""};
  // No such pair on Windows, so no line for it either. The expected trees may still name "x?.txt",
  // since they are compared on other platforms only.
  const std::vector<std::string> foldedLine;
#else
  // U+0100 and U+0101 do not exist in CP1252, the code page the session sets, and both turn into
  // "?", so two distinct names end up as "x?.txt". Each string brings its own leading comma, so
  // the JSON stays valid when the pair is left out.
  const std::string foldedFiles[2] = {
      "," + File(12, 1, "x\\u0100.txt", Rev(120, "1.1", "ann", "one", jan, "x1")),
      "," + File(22, 2, "x\\u0101.txt", Rev(220, "1.1", "ann", "two", feb, "x2"))};
  const std::vector<std::string> foldedLine = {
      "Files 12, 22 meet at \"trunk/x?.txt\": their revisions follow one another there"};
#endif
  // Read.me and READ.ME meet because case is ignored, and the message and the tree keep the
  // spelling that came first.
  std::vector<std::string> meetingLines = {
      "Files 10, 20 meet at \"trunk/README.txt\": their revisions follow one another there",
      "Files 11, 21 meet at \"trunk/Read.me\": their revisions follow one another there"};
  meetingLines.insert(meetingLines.end(), foldedLine.begin(), foldedLine.end());
  // Unlike a file meeting a folder, two files at one path are not renamed. The later file's
  // revision goes on as a change of the first, so trunk shows "p" and then "q" at README.txt, and
  // the message is the only trace that these were different files.
  cases.push_back(
      {"different files meeting at one path once went unmentioned",
       std::string(R"({"folders": [)") + kTwoRoots + R"(], "files": [)" +
           File(10, 1, "README.txt", Rev(100, "1.1", "ann", "one", jan, "p")) + "," +
           File(11, 1, "Read.me", Rev(110, "1.1", "ann", "one", jan, "r1")) + foldedFiles[0] + "," +
           File(20, 2, "README.txt", Rev(200, "1.1", "ann", "two", feb, "q")) + "," +
           File(21, 2, "READ.ME", Rev(210, "1.1", "ann", "two", feb, "r2")) + foldedFiles[1] + "]}",
       {1, 2},
       true,
       meetingLines,
       {{"one", "ann", jan, "trunk", {{"README.txt", "p"}, {"Read.me", "r1"}, {"x?.txt", "x1"}}},
        {"two", "ann", feb, "trunk", {{"README.txt", "q"}, {"Read.me", "r2"}, {"x?.txt", "x2"}}}}});

  // One check-out leaves nothing and the other leaves "dots" where "dots." was asked for. Both are
  // reported and counted in the closing line, and Convert returns false, but writing goes on:
  // "dots" enters trunk under the name found, and b.txt from March still gets its revision.
  cases.push_back(
      {"a check-out that left no file was once dropped silently",
       OneRoot("[" + File(10, 1, "a.txt", Rev(100, "1.1", "ann", "one", jan, "a")) + "," +
               File(11, 1, "aux.txt",
                    Rev(110, "1.1", "ann", "one", jan, "lost", R"(, "writtenAs": "")")) +
               "," +
               File(12, 1, "dots.",
                    Rev(120, "1.1", "ann", "two", feb, "d", R"(, "writtenAs": "dots")")) +
               "," + File(13, 1, "b.txt", Rev(130, "1.1", "ann", "three", mar, "b")) + "]"),
       {1},
       false,
       {"WriteSubversionRevisionRecord(): VcsCheckOutFile() for aux.txt revision 1.1 (ID 110) "
        "left no file of that name",
        "WriteSubversionRevisionRecord(): VcsCheckOutFile() for dots. revision 1.1 (ID 120) "
        "left no file of that name",
        "2 file revisions were checked out without leaving their file"},
       {{"one", "ann", jan, "trunk", {{"a.txt", "a"}}},
        {"two", "ann", feb, "trunk", {{"a.txt", "a"}, {"dots", "d"}}},
        {"three", "ann", mar, "trunk", {{"a.txt", "a"}, {"b.txt", "b"}, {"dots", "d"}}}}});

  // The file itself was told by ASCII case alone, its name's beginning by Unicode case.
  cases.push_back(
      {"a file checked out as \"\u00e4rger.txt\" was once taken for no file of its name",
       OneRoot("[" +
               File(10, 1, "\\u00c4rger.txt",
                    Rev(100, "1.1", "ann", "one", jan, "a", R"(, "writtenAs": "\u00e4rger.txt")")) +
               "," +
               File(11, 1, "Notes.txt",
                    Rev(110, "1.1", "ann", "one", jan, "n", R"(, "writtenAs": "NOTES.TXT")")) +
               "]"),
       {1},
       true,
       {},
       {{"one", "ann", jan, "trunk", {{"Notes.txt", "n"}, {"\u00c4rger.txt", "a"}}}}});
  return cases;
}

// Runs every case through the same steps in a session of its own. The trace names the case in each
// failure message, which is needed because all of them fail at the same source lines.
TEST(HistoryShapes, EveryCheckInSurvivesAndEveryTagHoldsItsLabelsTime) {
  for (const HistoryCase& c : HistoryCases()) {
    SCOPED_TRACE(c.fault);
    ConversionSession session;
    session.WriteRepository(c.repository);
    PlaceSentinels(session.TempDir());
    EXPECT_EQ(session.Convert(c.roots, 0), c.converted);
    // Checked along with the return value and the sentinels on each platform. The rest is cut out
    // by #ifndef and not by the skip macro, which would leave the function after the first case.
    EXPECT_EQ(session.host.lines, c.levelZero);
    ExpectOnlySentinels(session.TempDir());
#ifndef _WIN32
    SvnJudge judge(session.work.Path());
    // Demanded of the cases with a false result too: a conversion that reports failures must still
    // leave a dump that loads. Being fatal, a failure here ends the remaining cases as well.
    ASSERT_TRUE(judge.Load(session.DumpPath()));
    // Catches surplus revisions, which the loop over the expected ones would never look at.
    EXPECT_EQ(judge.Youngest(), static_cast<int>(c.revisions.size()));
    for (std::size_t i = 0; i < c.revisions.size(); ++i) {
      const ExpectedRevision& e = c.revisions[i];
      const int revision = static_cast<int>(i) + 1;
      EXPECT_EQ(judge.Log(revision), e.log) << revision;
      EXPECT_EQ(judge.Author(revision), e.author) << revision;
      EXPECT_EQ(judge.Date(revision).rfind(e.date, 0), 0u)
          << revision << " " << judge.Date(revision);
      // For a tag the path is the tag's own, so its whole content at the time of its creation is
      // compared.
      EXPECT_EQ(judge.Tree(revision, e.path), e.tree) << revision;
    }
#endif
  }
}

// ---------------------------------------------------------------------------------------
// An abort between groups: the dump ends with the last complete revision, and loads.

TEST(AbortedHistory, AbortBetweenGroupsEndsAfterTheLastCompleteRevision) {
  ConversionSession session;
  session.WriteRepository(kHistoryRepository);
  // The count starts over after loading, so that only the pumps made while writing are counted and
  // the number below does not depend on how the loader pumps.
  session.onLoaded = [&] {
    session.host.pumps = 0;
    session.host.onProcessMessages = [&] {
      // Raised at the third pump, the abort is expected to let the third group finish as revision
      // 5, and nothing after it.
      if (session.host.pumps == 3) session.data.Aborted = true;
    };
  };
  // An abort is not a failure: the result stays true, and the unwritten label below shows that the
  // conversion stopped early.
  EXPECT_TRUE(session.Convert({1}));
  // This is the label "at". It has the same time as the third group and would have been the next
  // tag, revision 6.
  EXPECT_FALSE(session.data.Labels[2]->Written);
  SKIP_WITHOUT_SVNADMIN();
  SvnJudge judge(session.work.Path());
  ASSERT_TRUE(judge.Load(session.DumpPath()));
  EXPECT_EQ(judge.Youngest(), 5);
  EXPECT_EQ(judge.Tree(5, "trunk"), Trunk4());
  // The two tags due before the third group are present, while "at" and "AT" of the same time as
  // that group are missing.
  EXPECT_EQ(TopLevel(judge.Tree(5, "tags")), (Tree{{"BEFORE/", "<dir>"}, {"rel_1.0/", "<dir>"}}));
}

// ---------------------------------------------------------------------------------------
// Overlapping roots: records reached twice are written twice and the dump still loads.

TEST(OverlappingRoots, DuplicateRecordsLoad) {
  ConversionSession session;
  session.WriteRepository(R"({
    "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": "sub"}],
    "files": [
      {"id": 10, "parent": 2, "name": "x.txt", "revisions": [
        {"id": 100, "name": "1.1", "author": "dev1", "comments": "Add",
         "time": "2008-01-02T10:00:00", "text": "x1"},
        {"id": 101, "name": "1.2", "author": "dev1", "comments": "Change",
         "time": "2008-01-03T10:00:00", "text": "x2"}]},
      {"id": 11, "parent": 1, "name": "y.txt", "revisions": [
        {"id": 110, "name": "1.1", "author": "dev1", "comments": "Add",
         "time": "2008-01-02T10:00:00", "text": "y1"}]}]
  })");
  // Folder 2 lies below folder 1, so x.txt is reached through both roots.
  ASSERT_TRUE(session.Convert({1, 2}));
  // Three revisions come through root 1 and the two of x.txt once more through root 2, five in
  // all; the loader does not merge them.
  EXPECT_EQ(session.data.FileRevisions.size(), 5u);
  SKIP_WITHOUT_SVNADMIN();
  SvnJudge judge(session.work.Path());
  ASSERT_TRUE(judge.Load(session.DumpPath()));
  // A duplicate shares author, comment and time with its twin and so joins the same revision: five
  // records, but two revisions.
  EXPECT_EQ(judge.Youngest(), 2);
  // x.txt is expected directly in trunk, where it lies as seen from root 2, with no folder "sub"
  // beside it.
  EXPECT_EQ(judge.Tree(1, "trunk"), (Tree{{"x.txt", "x1"}, {"y.txt", "y1"}}));
  EXPECT_EQ(judge.Tree(2, "trunk"), (Tree{{"x.txt", "x2"}, {"y.txt", "y1"}}));
}

// ---------------------------------------------------------------------------------------
// Failing check-outs: the level-0 line, false, and a temporary directory as it was.

std::string FaultRepository(const std::string& faultyRevision) {
  // a.txt is the sound neighbour. It has the author, comment and time that the faulty revisions
  // use too, so both files belong to one revision and the tests can see what a failure does to the
  // rest of it. The error text is what the client returns for code 5.
  return R"({
    "folders": [{"id": 1, "parent": 0, "name": "P"}],
    "errorTexts": {"5": "Disk on fire"},
    "files": [
      {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
        {"id": 200, "name": "1.1", "author": "dev1", "comments": "Add",
         "time": "2008-01-02T10:00:00", "text": "a"}]},
      {"id": 11, "parent": 1, "name": "b.txt", "revisions": [)" +
         faultyRevision + "]}]}";
}

TEST(FailingCheckOut, FailsTheRevisionWithALevelZeroLine) {
  // An object left open on purpose: each case adds its own name and defect and closes the brace.
  const std::string head =
      R"({"id": 201, "author": "dev1", "comments": "Add", "time": "2008-01-02T10:00:00", )";
  struct Case {
    std::string revision, line;
  };
  const std::vector<Case> cases = {
      {head + R"("name": "1.1", "checkOutError": 5})",
       "WriteSubversionRevisionRecord(): VcsCheckOutFile() for b.txt failed: 5 Disk on fire"},
      // A client that hands out another revision than the one asked for.
      {head + R"("name": "1.1", "reportedId": 999, "text": "b"})",
       "WriteSubversionRevisionRecord(): VcsCheckOutFile() for b.txt checked out revision ID "
       "999 instead of revision ID 201"},
      // A name beyond the check-out record's buffer must not be cut to another revision's.
      {head + R"("name": ")" + std::string(300, 'x') + R"("})",
       "WriteSubversionRevisionRecord(): the revision name \"" + std::string(300, 'x') +
           "\" of b.txt is longer than the client accepts (254 bytes)"},
  };
  for (const Case& c : cases) {
    ConversionSession session;
    session.WriteRepository(FaultRepository(c.revision));
    PlaceSentinels(session.TempDir());
    // Convert must return false, but the dump is still written: the check for the node of
    // trunk/a.txt below proves that the sound file survives its neighbour's failure.
    EXPECT_FALSE(session.Convert({1}, 0));
    // Exactly one line for each failure, with no closing count, unlike the check-outs that leave
    // no file.
    EXPECT_THAT(session.host.lines, ElementsAre(c.line));
    EXPECT_NE(ReadFile(session.DumpPath()).find("Node-path: trunk/a.txt\n"), std::string::npos);
    ExpectOnlySentinels(session.TempDir());
  }
}

TEST(FailingCheckOut, TemporaryPathTooLongForTheClientFails) {
  SKIP_ON_WINDOWS("a temporary path beyond MAX_PATH");
  ConversionSession session;
  session.WriteRepository(FaultRepository(
      R"({"id": 201, "name": "1.1", "author": "dev1", "comments": "Add",
          "time": "2008-01-02T10:00:00", "text": "b"})"));
  std::string longDir = session.TempDir();
  // Three levels of 200 characters add more than 600 bytes, beyond the 511 the client accepts,
  // while each single name stays within the usual limit of 255 for a file name.
  for (int i = 0; i < 3; ++i) longDir = Join(longDir, std::string(200, 'd'));
  std::filesystem::create_directories(std::filesystem::u8path(longDir));
  // Convert sets data.TempDir itself before loading, so a value assigned earlier would be
  // overwritten; the hook puts the long path in just before writing.
  session.onLoaded = [&] { session.data.TempDir = longDir; };
  EXPECT_FALSE(session.Convert({1}, 0));
  // Two files are due for check-out, yet one line is expected. Fatal, because the next check reads
  // the first element.
  ASSERT_EQ(session.host.lines.size(), 1u);
  EXPECT_NE(session.host.lines[0].find("is longer than the client accepts (511 bytes)"),
            std::string::npos)
      << session.host.lines[0];
  // The long directory was the temporary one while writing, so this is where a leftover would lie.
  EXPECT_TRUE(platform::ListDirectory(longDir).empty());
}

}  // namespace

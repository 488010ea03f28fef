// Continuing a stopped dump after the repository or the options changed. Each case writes a
// dump, cuts it, changes something, and continues it; the continued file must be byte for
// byte what an uninterrupted run with the new repository and options writes, with the same
// result, or the run must refuse with a line that names the first difference and leave the
// file as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tests/svndump/ConversionSession.h"

namespace {

using svndump_test::ConversionSession;
using testing_support::ReadFile;
using testing_support::WriteFile;

// Two projects and a project whose only file has no revisions. The plan, for roots 1 and 5:
// 1 the three "Start" check-ins, 2 logo.png, 3 tag L1, 4 q.txt, 5 readme.txt 1.2, 6 main.c
// 1.2, 7 index.htm (whose check-out leaves index.css too), 8 tag L2.
const char kRepository[] = R"({
  "folders": [{"id": 1, "parent": 0, "name": "P"}, {"id": 2, "parent": 1, "name": "src"},
              {"id": 3, "parent": 1, "name": "docs"}, {"id": 5, "parent": 0, "name": "Q"},
              {"id": 6, "parent": 0, "name": "Empty"}],
  "files": [
    {"id": 10, "parent": 1, "name": "readme.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "ann", "comments": "Start",
       "time": "2008-01-01T10:00:00", "text": "hello\n"},
      {"id": 101, "name": "1.2", "author": "bob", "comments": "Fix",
       "time": "2008-01-03T10:00:00", "text": "hello world\n"}]},
    {"id": 11, "parent": 2, "name": "main.c", "revisions": [
      {"id": 110, "name": "1.1", "author": "ann", "comments": "Start",
       "time": "2008-01-01T10:00:30", "text": "int main;"},
      {"id": 111, "name": "1.2", "author": "ann", "comments": "More",
       "time": "2008-01-04T10:00:00", "text": "int main(void);"}]},
    {"id": 12, "parent": 2, "name": "main.h", "revisions": [
      {"id": 120, "name": "1.1", "author": "ann", "comments": "Start",
       "time": "2008-01-01T10:01:00", "text": "int main(void);\n"}]},
    {"id": 13, "parent": 3, "name": "logo.png", "revisions": [
      {"id": 130, "name": "1.1", "author": "cid", "comments": "Logo",
       "time": "2008-01-02T10:00:00", "base64": "iVBORw0KGgoAAAAN"}]},
    {"id": 14, "parent": 3, "name": "index.htm", "revisions": [
      {"id": 140, "name": "1.1", "author": "cid", "comments": "Pages",
       "time": "2008-01-05T10:00:00", "text": "<html>",
       "also": [{"name": "index.css", "text": "body{}"}]}]},
    {"id": 15, "parent": 5, "name": "q.txt", "revisions": [
      {"id": 150, "name": "1.1", "author": "dan", "comments": "Q",
       "time": "2008-01-02T12:00:00", "text": "q"}]},
    {"id": 16, "parent": 6, "name": "nothing.txt", "revisions": []}],
  "labels": [
    {"id": 1, "name": "L1", "time": "2008-01-02T11:00:00"},
    {"id": 2, "name": "L2", "time": "2008-01-06T00:00:00"}]
})";

// `text` with every `from` replaced by `to`; at least one must be there.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // ends. Putting a reportedCrc before `"name": "1.` is such a case: the new text ends in the old
  // one.
  for (; at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The repository variants below are built from this string during start-up, in the order they are
// written here, so it has to stay above them.
const std::string kBase = kRepository;
// A file with a revision older than the stop, moved into the project.
const std::string kMovedIn = Replaced(kBase, R"({"id": 16,)", R"({"id": 17, "parent": 2,
  "name": "util.c", "revisions": [{"id": 170, "name": "1.1", "author": "eve", "comments": "Old",
  "time": "2008-01-01T12:00:00", "text": "util"}]}, {"id": 16,)");
// A folder x.c and, later, a file x.c beside it, renamed x-2.c; the file changes after the stop.
const std::string kMeeting = Replaced(kBase, R"({"id": 16,)", R"({"id": 18, "parent": 4,
  "name": "in.txt", "revisions": [{"id": 180, "name": "1.1", "author": "eve", "comments": "In",
  "time": "2008-01-01T09:00:00", "text": "in"}]},
  {"id": 19, "parent": 1, "name": "x.c", "revisions": [
   {"id": 190, "name": "1.1", "author": "eve", "comments": "X", "time": "2008-01-02T09:00:00",
    "text": "x1"},
   {"id": 191, "name": "1.2", "author": "eve", "comments": "X", "time": "2008-01-05T09:00:00",
    "text": "x2"}]}, {"id": 16,)");
// Folder 4 is the parent of in.txt, which kMeeting already contains, so only this complete variant
// is meant for a run. In time order, in.txt is revision 1 and adds the folder x.c, the "Start"
// check-ins are 2, and file x.c follows in 3, where its name is already taken. Its second version
// comes in revision 9.
const std::string kMeetingFolders =
    Replaced(kMeeting, R"("name": "Empty"})", R"("name": "Empty"}, {"id": 4, "parent": 1,
  "name": "x.c"})");

// What a run depends on; the defaults describe the plain run that the other sets are compared
// with.
struct Options {
  std::string repository = kBase;
  std::vector<std::uint32_t> roots = {1, 5};
  // In seconds. With 0 the three "Start" check-ins, 30 seconds apart, stay in one revision.
  std::int32_t maxGap = 0;
  bool rootFolders = false;
  std::vector<std::string> rootTexts;  // the display texts; "root N" when empty
  // Both maps are given as the text of a map file, for example "bob=Bob" with a line end.
  std::string authors;
  std::string mimeTypes;
  bool checksums = false;
  bool verify = false;
};

// Starts from the defaults, so a set differs from the plain run only in what `change` touches, and
// a case shows the effect of that one difference.
Options With(const std::function<void(Options&)>& change) {
  Options options;
  change(options);
  return options;
}

// `before` produces the file that gets cut. `after` is used twice: for the uninterrupted run that
// serves as the reference, and for the run that continues the cut file.
struct Case {
  const char* name;
  Options before;
  Options after;
  // The revision into whose headers the file is cut; the revision before it is written again
  // too, as the last one that the file holds, whole or not. 0: the whole dump is kept.
  int cutInto;
  std::string tail;  // bytes after the cut
  bool continues;    // the run continues the file rather than refusing it
  const char* said;  // a part of a level-0 or level-1 line of the continuing run
};

// All cases share one session and one dump path, so whatever a run leaves behind must be reset
// before the next.
class ResumeCases : public ::testing::Test {
 protected:
  // Loads with `options` and writes the dump; the result of WriteSubversionDump.
  bool Convert(const Options& options, bool resume) {
    // The session still holds the records, roots and log lines of the previous run. They are
    // cleared here before the new options go in; otherwise a case would depend on the ones before
    // it, and Said could find a line of an earlier run.
    session.WriteRepository(options.repository);
    session.ResetClient();
    session.data.ClearRecords();
    session.data.RootIDs.clear();
    session.data.RootTexts.clear();
    session.host.lines.clear();
    session.data.Settings.Resume = resume;
    session.data.Settings.MaxGapSeconds = options.maxGap;
    session.data.Settings.RootFolders = options.rootFolders;
    session.data.Settings.Checksums = options.checksums;
    session.data.Settings.Verify = options.verify;
    // Both maps are loaded on every call, also when a run wants no entries, since the session
    // still carries those of the run before.
    session.mappings.Authors.LoadFromBytes(options.authors);
    session.mappings.MimeTypes.LoadFromBytes(options.mimeTypes);
    // The hook refers to `options` without copying it, so it is set anew for each call, just
    // before the run that uses it.
    session.onLoaded = [&] {
      if (!options.rootTexts.empty()) session.data.RootTexts = options.rootTexts;
    };
    return session.Convert(options.roots);
  }

  // Looks for a part of a line rather than a whole one, so the cases need not repeat complete
  // messages. It sees only the last run, as Convert clears the lines first.
  bool Said(const std::string& part) const {
    for (const std::string& line : session.host.lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

  std::string Lines() const {
    std::string text;
    for (const std::string& line : session.host.lines) text += line + "\n";
    return text;
  }

  ConversionSession session;
};

TEST_F(ResumeCases, AContinuedDumpIsTheUninterruptedOneOrIsRefusedUntouched) {
  const Options base;
  // The "Start" check-ins are at 10:00:00, 10:00:30 and 10:01:00. A limit of 20 seconds separates
  // them and moves all later revision numbers, while 60 leaves them together and the dump
  // unchanged.
  const Options maxGap20 = With([](Options& o) { o.maxGap = 20; });
  const Options maxGap60 = With([](Options& o) { o.maxGap = 60; });
  // The comma behind the entry goes too, or the JSON list would begin with one. L1 is revision 3,
  // so the kept part no longer fits.
  const Options withoutL1 = With([](Options& o) {
    o.repository =
        Replaced(kBase, R"({"id": 1, "name": "L1", "time": "2008-01-02T11:00:00"},)", "");
  });
  // L2 is the last entry, so here it is the comma before it that has to go. It is also the last
  // revision, beyond the cut.
  const Options withoutL2 = With([](Options& o) {
    o.repository = Replaced(kBase, R"(,
    {"id": 2, "name": "L2", "time": "2008-01-06T00:00:00"})",
                            "");
  });
  // L3 falls between index.htm, on the morning of 5 January, and L2. It becomes revision 8 and
  // pushes L2 to 9, which touches nothing before the cut.
  const Options withL3 = With([](Options& o) {
    o.repository =
        Replaced(kBase, R"("labels": [)",
                 R"("labels": [{"id": 3, "name": "L3", "time": "2008-01-05T12:00:00"},)");
  });
  // The moved file was checked in at 12:00 on 1 January, after the "Start" check-ins and before
  // logo.png. It takes revision 2, so that is where the kept part first differs.
  const Options movedIn = With([](Options& o) { o.repository = kMovedIn; });
  const Options renamed =
      With([](Options& o) { o.repository = Replaced(kBase, "main.h", "main.hpp"); });
  const Options rootFolders = With([](Options& o) { o.rootFolders = true; });
  // Without root folders both projects share trunk and the revisions are ordered by time, so the
  // order of the roots does not show in the dump.
  const Options reordered = With([](Options& o) { o.roots = {5, 1}; });
  // The two texts end in names that differ only in case, so the roots cannot both have the same
  // folder below trunk.
  const Options oneName = With([](Options& o) {
    o.rootFolders = true;
    o.rootTexts = {"$/Shop", "$/Archive/shop"};
  });
  // The texts belong to the roots by position. With the roots swapped and the texts kept, "$/Shop"
  // now stands for root 5, so the kept nodes belong to the wrong project.
  const Options oneNameReordered = With([](Options& o) {
    o.rootFolders = true;
    o.roots = {5, 1};
    o.rootTexts = {"$/Shop", "$/Archive/shop"};
  });
  const Options noRevisions = With([](Options& o) { o.roots = {6}; });
  const Options noFile = With([](Options& o) {
    o.repository = Replaced(kBase, R"("text": "int main(void);\n"})",
                            R"("text": "int main(void);\n", "writtenAs": ""})");
  });
  // Cut in revision 7, the kept part already holds the rename to x-2.c from revision 3. The
  // continuing run has to arrive at the same name again, because the change in revision 9 must
  // address it.
  const Options meeting = With([](Options& o) { o.repository = kMeetingFolders; });
  // Version names all begin with "1.", and no file, folder or label name does, so this gives every
  // file revision the same reported CRC.
  const Options otherCrcs = With([](Options& o) {
    o.repository = Replaced(kBase, R"("name": "1.)", R"("reportedCrc": 1, "name": "1.)");
  });
  // The new text has the same length as the old, 12 bytes, so the size alone cannot tell them
  // apart. readme.txt 1.2 is revision 5, inside the part kept by a cut into 7.
  const Options changedText =
      With([](Options& o) { o.repository = Replaced(kBase, "hello world", "hello WORLD"); });
  const Options pngType = With([](Options& o) { o.mimeTypes = "png=image/png\n"; });
  const Options bobMapped = With([](Options& o) { o.authors = "bob=Bob\n"; });
  const Options checksums = With([](Options& o) { o.checksums = true; });
  // The text is 12 bytes long but reported as 99. Its revision 5 lies before the cut, so the
  // continuing run has to count a disagreement from the kept part.
  const Options verifiedBadSize = With([](Options& o) {
    o.verify = true;
    o.repository = Replaced(kBase, R"("text": "hello world\n")",
                            R"("text": "hello world\n", "reportedSize": 99)");
  });
  // Two lengths of padding: the shorter follows a cut in the middle of a dump, the longer a
  // complete one. Neither may be taken for content or stop the run from continuing.
  const std::string nuls(5000, '\0');
  const std::string manyNuls(100000, '\0');

  // clang-format off
  const Case cases[] = {
      {"unchanged", base, base, 8, "", true, "proven by the client's CRC-32"},
      {"unchanged, the whole dump", base, base, 0, "", true, "Continuing after revision 7 of 8"},
      {"unchanged, nothing kept but revision 0", base, base, 1, "", true, "Writing SVN Revision 1 "},
      {"NUL bytes after the cut, as a power loss leaves them", base, base, 5, nuls, true,
       "Continuing after revision 3 of 8"},
      {"NUL bytes after the whole dump, more than a header line holds", base, base, 0, manyNuls,
       true, "Continuing after revision 7 of 8"},
      {"--max-gap that splits a kept revision", base, maxGap20, 4, "", false,
       "(revision 1, node trunk/src)"},
      {"--max-gap removed", maxGap20, base, 4, "", false,
       "the file holds \"Revision-number: 2\" where this run writes \"Node-path: trunk/src\""},
      {"--max-gap that splits nothing", base, maxGap60, 4, "", true, ""},
      {"a label removed before the stop", base, withoutL1, 6, "", false, "(revision 3)"},
      {"a label added after the stop", base, withL3, 6, "", true, ""},
      {"a label removed after the stop", base, withoutL2, 7, "", true, ""},
      {"a file with older history moved in", base, movedIn, 6, "", false, "(revision 2)"},
      {"a file renamed", base, renamed, 4, "", false, "\"Node-path: trunk/src/main.h\""},
      {"--root-folders added", base, rootFolders, 4, "", false, "(revision 1, node trunk/readme.txt)"},
      {"the roots in another order", base, reordered, 6, "", true, ""},
      {"roots of one name in another order, each in its own folder", oneName, oneNameReordered,
       4, "", false, "\"Node-path: trunk/Shop\""},
      {"other roots, whose files have no revisions", base, noRevisions, 6, "", false,
       "where this run ends"},
      {"a check-out that left no file before the stop", noFile, noFile, 7, "", true,
       "1 file revisions were checked out without leaving their file"},
      {"a file renamed where it met a folder before the stop", meeting, meeting, 7, "", true,
       "Renamed file \"trunk/x.c\" to \"trunk/x-2.c\""},
      {"client CRCs that are not CRC-32s", base, otherCrcs, 8, "", true,
       "are not those of its check-out"},
      {"a kept file revision's content changed, size and CRC reported anew", base, changedText, 7,
       "", false, "(revision 5, node trunk/readme.txt)"},
      {"the MIME map changed", base, pngType, 4, "", false,
       "(revision 2, node trunk/docs/logo.png)"},
      {"the author map changed", base, bobMapped, 7, "", false, "(revision 5)"},
      {"--checksums, kept texts proven by the client's CRC-32", checksums, checksums, 8, "",
       true, "proven by the client's CRC-32"},
      {"--checksums added", base, checksums, 4, "", false,
       "where this run writes \"Text-content-md5: "},
      {"--verify, a check-out that disagreed before the stop", verifiedBadSize, verifiedBadSize,
       7, "", true, "1 file revisions were checked out with another size or CRC"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // One case makes three runs at the same path. Two uninterrupted ones give the old dump and the
    // expected one, then the cut file is put in place and continued. The trace names the case in
    // each failure, since all cases share these checks.
    SCOPED_TRACE(c.name);
    // The uninterrupted runs, before and after the change.
    Convert(c.before, false);
    const std::string before = ReadFile(session.DumpPath());
    const bool finishedAfter = Convert(c.after, false);
    const std::string after = ReadFile(session.DumpPath());

    std::string cut = before;
    if (c.cutInto > 0) {
      // The line end belongs to the searched text, so that revision 1 is not found in a number
      // that merely begins with 1.
      const std::size_t at = before.find("Revision-number: " + std::to_string(c.cutInto) + "\n");
      ASSERT_NE(at, std::string::npos);
      // The line "Revision-number: 4" with its line end takes 19 bytes, so 20 keep one byte of the
      // next header and the file ends in the middle of a line. This holds for one-digit revision
      // numbers. After a cut into 5, revision 4 is the last the file holds and is written again,
      // hence "Continuing after revision 3 of 8".
      cut = before.substr(0, at + 20);
    }
    cut += c.tail;
    // Replaces the reference dump on disk, whose bytes are already in `after`.
    WriteFile(session.DumpPath(), cut);
    const bool finished = Convert(c.after, true);
    const std::string continued = ReadFile(session.DumpPath());
    if (c.continues) {
      // Compared inside EXPECT_TRUE so that a failure prints the run's log lines instead of two
      // whole dumps.
      EXPECT_TRUE(continued == after) << Lines();
      // The result is compared with the uninterrupted run rather than expected to be true: trouble
      // in the kept part has to count in the same way for both.
      EXPECT_EQ(finished, finishedAfter);
      EXPECT_FALSE(Said("Cannot continue")) << Lines();
    } else {
      // Compared with the cut file including its tail: a refusal must not even trim the end.
      EXPECT_TRUE(continued == cut) << "the file was changed";
      EXPECT_FALSE(finished);
      // Asserted because the last line is read next, which an empty list does not have. A failure
      // here ends the whole test, including the cases still to come.
      ASSERT_FALSE(session.host.lines.empty());
      const std::string& last = session.host.lines.back();
      // Searching backwards from position 0 can only match at the start, so this checks how the
      // line begins.
      EXPECT_EQ(last.rfind("Cannot continue " + session.DumpPath() + ": ", 0), 0u) << Lines();
      EXPECT_NE(last.find("; the file is left as it was"), std::string::npos) << last;
    }
    EXPECT_TRUE(Said(c.said)) << c.said << "\n" << Lines();
  }
}

}  // namespace

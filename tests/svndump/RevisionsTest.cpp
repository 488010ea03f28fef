/*
 * Checks whole revisions and complete dump runs. The first tests call the writers for one revision
 * or one tag and compare headers, properties and nodes, with a TDumpTopFolders passed along to
 * record which top folders already exist. The later ones run WriteSubversionDump on an output path
 * and look at its result, the file and the log lines. There a failed output shows as a false
 * return and a logged line, not as an exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/run/CheckOut.h"
#include "platform/Files.h"
#include "svndump/Revisions.h"
#include "tests/support/TestSupport.h"
#include "tests/svndump/DumpFixtures.h"

namespace {

using svndump_test::AddLabel;
using svndump_test::AddRevision;
using svndump_test::PackTime;
using ::testing::ElementsAre;
using testing_support::ReadFile;
using testing_support::ScratchDir;

// The same moment as text and in packed form. Its seconds are even, so packing loses nothing.
const std::string kDate = "2008-03-14T09:30:42.0Z";
const std::int32_t kTime = PackTime(2008, 3, 14, 9, 30, 42);

class RevisionsTest : public ::testing::Test {
 protected:
  RevisionsTest() {
    data.host = &host;
    data.Verbosity = 1;
    data.TempDir = dir.Path();
  }

  std::string Dump(const std::function<void(TDumpStream&)>& write) {
    const std::string path = dir / "dump";
    TDumpStream stream(path);
    write(stream);
    stream.Close();
    return ReadFile(path);
  }

  ScratchDir dir;
  testing_support::RecordingHost host;
  TCallbackData data;
};

TEST_F(RevisionsTest, RevisionZeroHoldsOnlyTheDate) {
  // The range passed below runs from 0 to -1 and is therefore empty, so this record's comment and
  // author must not appear in revision 0. The log line shows the range as "0--1".
  AddRevision(data, kTime, "Fix");
  TDumpTopFolders folders;
  const std::string out =
      Dump([&](TDumpStream& s) { WriteSubversionRevisionRecord(s, data, 0, -1, 0, folders); });
  EXPECT_EQ(out,
            "Revision-number: 0\nProp-content-length: 51\nContent-length: 51\n\n"
            "K 8\nsvn:date\nV 22\n" +
                kDate + "\nPROPS-END\n\n");
  // Revision 0 creates no trunk; the flag stays unset for a later revision.
  EXPECT_FALSE(folders.Trunk);
  EXPECT_THAT(host.lines, ElementsAre("Writing SVN Revision 0 from TC Revisionindizes 0--1"));
}

TEST_F(RevisionsTest, TagRevisionsCopyTheTrunkOfTheRevisionBefore) {
  // Both references stay usable after the second call, because the list holds pointers to the
  // records.
  const TTCLabelRecord& first = AddLabel(data, "REL_1", kTime, "Release");
  const TTCLabelRecord& second = AddLabel(data, "REL_2", kTime, "");
  TDumpTopFolders folders;
  const std::string out = Dump([&](TDumpStream& s) {
    // Revision 3 copies trunk from revision 2, and the next tag copies it from 3, itself a tag
    // revision. The shared `folders` makes the first call write the tags directory and the second
    // leave it out. The second label has no comment, so its svn:log is missing and its properties
    // shrink from 75 to 51 bytes.
    WriteSubversionTagRecord(s, data, first, "REL_1", 3, 2, folders);
    WriteSubversionTagRecord(s, data, second, "REL_2", 4, 3, folders);
  });
  EXPECT_EQ(out,
            "Revision-number: 3\nProp-content-length: 75\nContent-length: 75\n\n"
            "K 7\nsvn:log\nV 7\nRelease\nK 8\nsvn:date\nV 22\n" +
                kDate +
                "\nPROPS-END\n\n"
                "Node-path: tags\nNode-kind: dir\nNode-action: add\n\n"
                "Node-path: tags/REL_1\nNode-kind: dir\nNode-action: add\n"
                "Node-copyfrom-rev: 2\nNode-copyfrom-path: trunk\n\n"
                "Revision-number: 4\nProp-content-length: 51\nContent-length: 51\n\n"
                "K 8\nsvn:date\nV 22\n" +
                kDate +
                "\nPROPS-END\n\n"
                "Node-path: tags/REL_2\nNode-kind: dir\nNode-action: add\n"
                "Node-copyfrom-rev: 3\nNode-copyfrom-path: trunk\n\n");
  EXPECT_TRUE(folders.Tags);
  EXPECT_THAT(host.lines, ElementsAre("Writing SVN Revision 3 from TC Label REL_1",
                                      "Writing SVN Revision 4 from TC Label REL_2"));
}

TEST_F(RevisionsTest, TagLogTextHasLineFeedsOnly) {
  const TTCLabelRecord& label = AddLabel(data, "R", kTime, "a\r\nb\rc");
  const std::string out = Dump([&](TDumpStream& s) {
    TDumpTopFolders folders;
    WriteSubversionTagRecord(s, data, label, "R", 2, 1, folders);
  });
  // The lengths are counted after the line ends are converted: the text shrinks from six bytes to
  // five, and the block is 22 + 41 + 10 = 73.
  EXPECT_NE(out.find("Prop-content-length: 73\n"), std::string::npos) << out;
  EXPECT_NE(out.find("K 7\nsvn:log\nV 5\na\nb\nc\n"), std::string::npos) << out;
}

// The progress bar refuses a maximum below 0; an empty history must still give a valid dump.
TEST_F(RevisionsTest, EmptyHistoryWritesTheFormatLineOnlyWithoutNegativeProgressMaximum) {
  AddLabel(data, "REL_1", kTime);
  // Just a marker: finding it unchanged shows that the run set no other maximum.
  host.progressMaximum = 12345;
  EXPECT_TRUE(WriteSubversionDump(data, dir / "out.svndump"));
  EXPECT_EQ(ReadFile(dir / "out.svndump"), "SVN-fs-dump-format-version: 1\n\n");
  EXPECT_EQ(host.progressMaximum, 12345);
  // With no file revisions there is no trunk to copy, so the label is left unwritten while the run
  // still succeeds.
  EXPECT_FALSE(data.Labels[0]->Written);
}

// Exit status 3 ("an error was raised") once said this; the README has always said 1.
TEST_F(RevisionsTest, OutputFileThatCannotBeCreatedIsAWritingFailure) {
  EXPECT_FALSE(WriteSubversionDump(data, testing_support::Join(dir / "missing", "out.svndump")));
  // Calling back() on an empty list is undefined, so this check has to stop the test first.
  ASSERT_FALSE(host.lines.empty());
  EXPECT_NE(host.lines.back().find("out.svndump"), std::string::npos) << host.lines.back();
}

TEST_F(RevisionsTest, DumpStartsAfreshEachTime) {
  // A path left from an earlier run would make its first appearance in the new dump a change to a
  // file that dump never added.
  data.AddedPaths.Add("trunk/x");
  EXPECT_TRUE(WriteSubversionDump(data, dir / "out.svndump"));
  EXPECT_EQ(data.AddedPaths.Count(), 0);
}

#ifndef _WIN32
// Bytes lost on a full device must end the run as a failure, never as a success.
TEST_F(RevisionsTest, LostDumpBytesFailTheDumpWithALevelZeroLine) {
  data.Verbosity = 0;
  // Even an empty history writes the format line, so there are bytes to lose.
  EXPECT_FALSE(WriteSubversionDump(data, "/dev/full"));
  // Exactly one line: the failure is reported once, and nothing else is logged at level 0.
  ASSERT_EQ(host.lines.size(), 1u);
  EXPECT_NE(host.lines[0].find("/dev/full"), std::string::npos) << host.lines[0];
}
#endif

}  // namespace

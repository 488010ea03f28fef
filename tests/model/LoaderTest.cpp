/*
 * Runs LoadTCData against a repository described in JSON and compares the records it collects and
 * the lines it logs. The loader asks for the folders of each root, then the files of each root,
 * then the revisions of each file, then the labels, and fills the lists in TCallbackData.
 * StandInRepository answers those enumerations, and RecordingHost keeps the log lines and counts
 * the pumps, through which a test can abort the run. The repository is not passed to the loader,
 * so it has to exist before the call and outlive it.
 */
#include "model/records/Loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/records/Ordering.h"
#include "model/run/TCallbackData.h"
#include "tests/model/StandInRepository.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::RecordingHost;
using testing_support::StandInRepository;

// IDs with the top bit set, a timestamp in 2045 (top bit set) and two revisions made in
// the same two seconds by different authors.
const char* const kSmallRepository = R"({
  "folders": [
    {"id": 4000000000, "parent": 0, "name": "Big"},
    {"id": 2147483648, "parent": 4000000000, "name": "sub", "local": "L:\\sub"}
  ],
  "files": [
    {"id": 3000000000, "parent": 2147483648, "name": "z.txt", "local": "L:\\sub\\z.txt",
     "lockedBy": "kim", "ancestor": 7, "status": 2, "virtual": true,
     "revisions": [
       {"id": 2147483649, "name": "1.1", "author": "amy", "comments": "start",
        "dosTime": 946752469, "text": "xy"},
       {"id": 5, "name": "1.2", "author": "amy", "comments": "future", "dosTime": -2111694717,
        "text": "one\n", "lockedBy": "kim", "verCount": 3, "promoCount": 1}
     ]},
    {"id": 12, "parent": 4000000000, "name": "a.txt", "frozen": true,
     "revisions": [
       {"id": 120, "name": "1.1", "author": "kim", "comments": "start", "dosTime": 946752469,
        "text": "hello\n"}
     ]}
  ],
  "labels": [
    {"id": 3000000001, "name": "L1", "comments": "Label one", "dosTime": 946752469, "type": 2}
  ]
})";

TEST(LoaderTest, LogsEveryItemAtVerbosityTwoAndSortsUnsignedIDsAndUnsignedTimes) {
  StandInRepository repository(kSmallRepository);
  RecordingHost host;
  TCallbackData data;
  // The text goes with the ID at the same place in RootIDs; the "Listing" lines show both.
  data.RootTexts = {"Big"};
  data.host = &host;
  // Verbosity 2 logs the fields of each item, 1 leaves the "Listing" lines and the counts, and 0
  // leaves only failures and warnings.
  data.Verbosity = 2;
  data.RootIDs = {4000000000u};

  ASSERT_TRUE(LoadTCData(data));

  const std::string folder = "MyVcsEnumFoldersCallback(): ";
  const std::string file = "MyVcsEnumFilesCallback(): ";
  const std::string revision = "MyVcsEnumRevisionsCallback(): ";
  // The root itself is not listed, only what lies below it, hence "1 Folders". Files appear as
  // delivered, z.txt first, but their revisions follow the sorted file list. In this log z.txt
  // shows the time and size of its revision 1.2, true is written as -1, and times and CRCs are
  // signed. The lines after "3 Revisions" come in sorted order: amy goes before kim at the same
  // time although her revision has the higher ID, and -2111694717 goes last because it is
  // 2183272579 as an unsigned number. They end with ID, VerCount and PromoCount.
  const std::vector<std::string> expected = {
      "Listing folders for Big (ID=4000000000)",
      folder + "Name: sub",
      folder + "TCPath: $/Big/sub",
      folder + "LocalFolder: L:\\sub",
      folder + "ID: 2147483648",
      folder + "ParentID: 4000000000",
      folder + "FolderCount: 0",
      folder + "FileCount: 1",
      "1 Folders",
      "Listing files for Big (ID=4000000000)",
      file + "Name: z.txt",
      file + "LocalPath: L:\\sub\\z.txt",
      file + "LockedBy: kim",
      file + "ID: 3000000000",
      file + "ParentID: 2147483648",
      file + "AncestorID: 7",
      file + "Modified: -2111694717",
      file + "Timestamp: -2111694717",
      file + "CompressedSize: 4",
      file + "RevisionCount: 2",
      file + "ShareCount: 1",
      file + "Status: 2",
      file + "IsVirtual: -1",
      file + "Frozen: 0",
      file + "Name: a.txt",
      file + "LocalPath: ",
      file + "LockedBy: ",
      file + "ID: 12",
      file + "ParentID: 4000000000",
      file + "AncestorID: 0",
      file + "Modified: 946752469",
      file + "Timestamp: 946752469",
      file + "CompressedSize: 6",
      file + "RevisionCount: 1",
      file + "ShareCount: 1",
      file + "Status: 0",
      file + "IsVirtual: 0",
      file + "Frozen: -1",
      "2 Files",
      "Listing revisions...",
      // Files in ID order: 12 before 3000000000.
      revision + "Name: 1.1",
      revision + "Author: kim",
      revision + "Comments: start",
      revision + "LockedBy: ",
      revision + "ID: 120",
      revision + "ParentID: 12",
      revision + "Modified: 946752469",
      revision + "Timestamp: 946752469",
      revision + "CompressedSize: 6",
      revision + "OriginalSize: 6",
      revision + "CRC: 909783072",
      revision + "VerCount: 0",
      revision + "PromoCount: 0",
      revision + "Name: 1.1",
      revision + "Author: amy",
      revision + "Comments: start",
      revision + "LockedBy: ",
      revision + "ID: 2147483649",
      revision + "ParentID: 3000000000",
      revision + "Modified: 946752469",
      revision + "Timestamp: 946752469",
      revision + "CompressedSize: 2",
      revision + "OriginalSize: 2",
      revision + "CRC: -1880741735",
      revision + "VerCount: 0",
      revision + "PromoCount: 0",
      revision + "Name: 1.2",
      revision + "Author: amy",
      revision + "Comments: future",
      revision + "LockedBy: kim",
      revision + "ID: 5",
      revision + "ParentID: 3000000000",
      revision + "Modified: -2111694717",
      revision + "Timestamp: -2111694717",
      revision + "CompressedSize: 4",
      revision + "OriginalSize: 4",
      revision + "CRC: -132667233",
      revision + "VerCount: 3",
      revision + "PromoCount: 1",
      "3 Revisions",
      // 2044 and later after the rest; the logged numbers stay signed.
      "946752469 1.1 amy start 2147483649 0 0",
      "946752469 1.1 kim start 120 0 0",
      "-2111694717 1.2 amy future 5 3 1",
      // The label lines read as users of the log have always seen them.
      "MyVcsEnumLabelsCallback(): LalbelType: 2",
      revision + "Name: L1",
      revision + "Comments: Label one",
      revision + "ID: 3000000001",
      revision + "Timestamp: 946752469",
      "1 Labels",
  };
  // Compared as one list, so an added, dropped or moved line fails the test as much as a changed
  // one.
  EXPECT_EQ(host.lines, expected);

  ASSERT_EQ(data.Files.size(), 2u);
  // As a signed number 3000000000 would be negative and come before 12. The lookups below must use
  // the same unsigned order as the sort, or IDs with the top bit set would not be found.
  EXPECT_EQ(data.Files[1]->ID, 3000000000u);
  ASSERT_NE(FindFileByID(data.Files, 3000000000u), nullptr);
  EXPECT_EQ(FindFileByID(data.Files, 3000000000u)->Name, "z.txt");
  ASSERT_NE(FindFolderByID(data.Folders, 2147483648u), nullptr);
  ASSERT_EQ(data.Labels.size(), 1u);
  // Loading leaves the label unwritten.
  EXPECT_FALSE(data.Labels[0]->Written);
}

// Two projects and an empty one; file 11 lies two levels below project 1.
std::string TwoProjects(const std::string& errors = "{}") {
  // The errors are put in as the value of "errors", so they must be a JSON object; the default
  // "{}" lets each enumeration succeed. Below project 1 lie 2 folders, 2 files and 4 revisions,
  // below project 5 one folder, one file and 2 revisions, and below 7 nothing. The counts expected
  // in the tests follow from this.
  return R"({
  "folders": [
    {"id": 1, "parent": 0, "name": "Alpha"},
    {"id": 2, "parent": 1, "name": "src"},
    {"id": 3, "parent": 2, "name": "deep"},
    {"id": 5, "parent": 0, "name": "Beta"},
    {"id": 6, "parent": 5, "name": "doc"},
    {"id": 7, "parent": 0, "name": "Empty"}
  ],
  "files": [
    {"id": 10, "parent": 1, "name": "a.txt", "revisions": [
      {"id": 100, "name": "1.1", "author": "amy", "comments": "one", "time": "2008-03-14T09:30:42"},
      {"id": 101, "name": "1.2", "author": "amy", "comments": "two", "time": "2008-03-15T09:30:42"},
      {"id": 102, "name": "1.3", "author": "amy", "comments": "three", "time": "2008-03-16T09:30:42"}]},
    {"id": 11, "parent": 3, "name": "deep.c", "revisions": [
      {"id": 110, "name": "1.1", "author": "kim", "comments": "one", "time": "2008-03-14T09:30:42"}]},
    {"id": 20, "parent": 6, "name": "b.txt", "revisions": [
      {"id": 200, "name": "1.1", "author": "kim", "comments": "b", "time": "2008-03-17T09:30:42"},
      {"id": 201, "name": "1.2", "author": "kim", "comments": "b2", "time": "2008-03-18T09:30:42"}]}
  ],
  "labels": [
    {"id": 900, "name": "L1", "comments": "", "time": "2008-03-14T12:00:00"},
    {"id": 901, "name": "L2", "comments": "", "time": "2008-03-15T12:00:00"},
    {"id": 902, "name": "L3", "comments": "", "time": "2008-03-19T12:00:00"}
  ],
  "errorTexts": {"-7": "Folder store offline", "-9": "Revision store offline", "11": ""},
  "errors": )" +
         errors + "}";
}

// Holds copies and counts only, because the repository, the host and the data are gone once Load
// returns.
struct Loaded {
  bool result = false;
  std::vector<std::string> lines;
  std::size_t folders = 0, files = 0, revisions = 0, labels = 0;
};

// Root texts are there for two roots, so no more than two should be passed. An abortAtPump of 0
// never aborts: the host has counted the pump before it calls the function, so the first call sees
// 1.
Loaded Load(const std::string& repositoryJson, std::vector<std::uint32_t> roots, int verbosity,
            int abortAtPump = 0) {
  StandInRepository repository(repositoryJson);
  RecordingHost host;
  TCallbackData data;
  data.RootTexts = {"first", "second"};
  data.host = &host;
  data.Verbosity = verbosity;
  data.RootIDs = std::move(roots);
  // The function refers to locals of Load, so it may run only while LoadTCData does. Aborting sets
  // a flag and nothing more; the loader and its callbacks have to look at it themselves.
  host.onProcessMessages = [&] {
    if (host.pumps == abortAtPump) data.Aborted = true;
  };
  Loaded loaded;
  loaded.result = LoadTCData(data);
  loaded.lines = host.lines;
  loaded.folders = data.Folders.size();
  loaded.files = data.Files.size();
  loaded.revisions = data.FileRevisions.size();
  loaded.labels = data.Labels.size();
  return loaded;
}

TEST(LoaderTest, AbortAtEachPumpPoint) {
  // Roots 1 and 5 pump: 1 and 2 after their folders, 3 after the files, 4 to 9 in the six
  // revision callbacks, 10 to 12 in the three label callbacks.
  struct Case {
    // The counts are those of the lists after the run: an abort keeps what was loaded before it.
    const char* where;
    int pump;
    bool result;
    std::size_t folders, files, revisions, labels;
    const char* lastLine;
  };
  // An abort at pump 4 comes while revision 100 is stored. That callback still says go on, so 101
  // is stored too and then stops file 10; files 11 and 20 give one revision each, which makes 4,
  // and the labels stop after the first. At pump 10 the six revisions are in, and the labels stop
  // after the second. In both cases LoadTCData answers true, so its result alone does not tell
  // that the run was aborted.
  for (const Case& c : {
           Case{"first root's folders", 1, false, 2, 0, 0, 0, "2 Folders"},
           Case{"second root's folders", 2, false, 3, 0, 0, 0, "3 Folders"},
           Case{"after the files", 3, false, 3, 3, 0, 0, "3 Files"},
           // The callback that pumps has fixed its answer: it goes on; each later callback
           // stores its item and stops its enumeration, and the loader carries on.
           Case{"first revision callback", 4, true, 3, 3, 4, 1, "1 Labels"},
           Case{"first label callback", 10, true, 3, 3, 6, 2, "2 Labels"},
       }) {
    // Verbosity 1 logs a count after each step, so the last line shows how far the run got.
    const Loaded loaded = Load(TwoProjects(), {1, 5}, 1, c.pump);
    EXPECT_EQ(loaded.result, c.result) << c.where;
    EXPECT_EQ(loaded.folders, c.folders) << c.where;
    EXPECT_EQ(loaded.files, c.files) << c.where;
    EXPECT_EQ(loaded.revisions, c.revisions) << c.where;
    EXPECT_EQ(loaded.labels, c.labels) << c.where;
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(loaded.lines.empty()) << c.where;
    EXPECT_EQ(loaded.lines.back(), c.lastLine) << c.where;
  }

  // The same roots without an abort. The counts in the log are running totals: "3 Folders" after
  // the second root is 2 from the first and 1 more.
  const Loaded untouched = Load(TwoProjects(), {1, 5}, 1);
  EXPECT_TRUE(untouched.result);
  EXPECT_EQ(untouched.lines,
            (std::vector<std::string>{"Listing folders for first (ID=1)", "2 Folders",
                                      "Listing folders for second (ID=5)", "3 Folders",
                                      "Listing files for first (ID=1)", "2 Files",
                                      "Listing files for second (ID=5)", "3 Files",
                                      "Listing revisions...", "6 Revisions", "3 Labels"}));
}

TEST(LoaderTest, FailingEnumerationStopsWithOneLineAndKeepsEarlierRecords) {
  // The errors are keyed by root ID for folders and files and by file ID for revisions; the labels
  // have a single code.
  struct Case {
    const char* errors;
    std::vector<std::uint32_t> roots;
    bool result;
    std::vector<std::string> lines;
    std::size_t folders, files, revisions, labels;
  };
  // A code other than 0 is a failure, whether negative or positive, and what came before it stays.
  // When the revisions of file 11 fail, the 3 of file 10 are kept, and neither file 20 nor the
  // labels are asked for, so the counts are 3, 3, 3 and 0. A code without a text, such as -8, gets
  // a general one. Labels belong to the whole repository, not to a root: roots 7 and 5 find all 3.
  // With no roots at all the run does not fail and still loads the labels.
  const std::vector<Case> cases = {
      {"{}", {1, 5}, true, {}, 3, 3, 6, 3},
      {R"({"enumFolders": {"5": -7}})",
       {1, 5},
       false,
       {"Failed: VcsEnumFolders(): -7 Folder store offline"},
       2,
       0,
       0,
       0},
      {R"({"enumFiles": {"5": -8}})",
       {1, 5},
       false,
       {"Failed: VcsEnumFiles(): -8 Unknown error -8"},
       3,
       2,
       0,
       0},
      {R"({"enumRevisions": {"11": -9}})",
       {1, 5},
       false,
       {"Failed: VcsEnumRevisions(): -9 Revision store offline"},
       3,
       3,
       3,
       0},
      {R"({"enumLabels": 11})", {1, 5}, false, {"Failed: VcsEnumLabels(): 11 "}, 3, 3, 6, 0},
      // Only when no root holds a file is there nothing to convert: a root without files
      // first once failed the run.
      {"{}", {7, 5}, true, {}, 1, 1, 2, 3},
      {"{}", {7}, false, {"No files to convert"}, 0, 0, 0, 0},
      {"{}", {5, 7}, true, {}, 1, 1, 2, 3},
      {"{}", {}, true, {}, 0, 0, 0, 3},
  };
  for (const Case& c : cases) {
    // At verbosity 0 a run that succeeds logs nothing here, so the expected lines hold just the
    // failure.
    const Loaded loaded = Load(TwoProjects(c.errors), c.roots, 0);
    const std::string where = std::string(c.errors) + " roots " + std::to_string(c.roots.size());
    EXPECT_EQ(loaded.result, c.result) << where;
    EXPECT_EQ(loaded.lines, c.lines) << where;
    EXPECT_EQ(loaded.folders, c.folders) << where;
    EXPECT_EQ(loaded.files, c.files) << where;
    EXPECT_EQ(loaded.revisions, c.revisions) << where;
    EXPECT_EQ(loaded.labels, c.labels) << where;
  }
}

TEST(LoaderTest, OverlappingRootsHoldSharedRecordsTwice) {
  StandInRepository repository(TwoProjects());
  RecordingHost host;
  TCallbackData data;
  data.host = &host;
  data.Verbosity = 0;
  // At verbosity 0 no line names a root, so the test sets no RootTexts.
  data.RootIDs = {1, 2};  // a project and one of its folders
  ASSERT_TRUE(LoadTCData(data));

  std::vector<std::uint32_t> folders, files, revisions;
  for (const auto& f : data.Folders) folders.push_back(f->ID);
  for (const auto& f : data.Files) files.push_back(f->ID);
  for (const auto& r : data.FileRevisions) revisions.push_back(r->ID);
  // Root 1 delivers folders 2 and 3, root 2 delivers 3 again but not itself. Nothing is merged, so
  // code that walks these lists has to expect the same ID twice.
  EXPECT_EQ(folders, (std::vector<std::uint32_t>{2, 3, 3}));
  EXPECT_EQ(files, (std::vector<std::uint32_t>{10, 11, 11}));
  // File 11 is in the list twice, so its revision is asked for twice. Revisions 100 and 110 have
  // the same time, and amy goes before kim; 101 and 102 are dated on later days.
  EXPECT_EQ(revisions, (std::vector<std::uint32_t>{100, 110, 110, 101, 102}));
  // With the ID present twice the lookup still gives a record; the test does not say which of the
  // two.
  ASSERT_NE(FindFileByID(data.Files, 11), nullptr);
  EXPECT_EQ(FindFileByID(data.Files, 11)->Name, "deep.c");
}

// A client with a slow clock: revision 1.2 dated before 1.1. The dump follows the dates, so
// the user is told which file and revisions to check.
TEST(LoaderTest, ARevisionDatedBeforeItsPredecessorIsNamedAndTheDatesKeepTheirOrder) {
  // By date the order is 1.2, 1.1, 1.3, by ID 1.1, 1.2, 1.3. Only 1.2 is named, since 1.3 is later
  // than both of the others.
  StandInRepository repository(R"({
    "folders": [{"id": 1, "parent": 0, "name": "P"}],
    "files": [{"id": 10, "parent": 1, "name": "a.txt", "revisions": [
      {"id": 100, "name": "1.1", "time": "2008-01-02T10:00:00"},
      {"id": 101, "name": "1.2", "time": "2008-01-01T10:00:00"},
      {"id": 102, "name": "1.3", "time": "2008-01-03T10:00:00"}]}]
  })");
  RecordingHost host;
  TCallbackData data;
  data.host = &host;
  data.Verbosity = 0;
  data.RootIDs = {1, 1};  // the file twice, said once
  // A wrong date is no failure: the load succeeds, and the line is logged even at verbosity 0.
  ASSERT_TRUE(LoadTCData(data));
  EXPECT_EQ(host.lines, (std::vector<std::string>{
                            "File a.txt (ID 10): revision 1.2 (ID 101) is dated before its "
                            "predecessor 1.1 (ID 100); the dump follows the dates and writes 1.1 "
                            "after it"}));
  // Each revision is there twice because the root is given twice. The equal ones end up side by
  // side, as they agree in time and ID.
  std::vector<std::string> order;
  for (const auto& r : data.FileRevisions) order.push_back(r->Name);
  EXPECT_EQ(order, (std::vector<std::string>{"1.2", "1.2", "1.1", "1.1", "1.3", "1.3"}));
}

}  // namespace

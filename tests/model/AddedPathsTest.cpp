/*
 * Checks the ordered list of added paths and how it sits in a run's data. Lookups ignore letter
 * case, also beyond ASCII, and give the position of the first match or -1. Removing closes the
 * gaps, so positions found earlier may no longer hold. Reserved paths are kept apart from the
 * list.
 */
#include "model/plan/AddedPaths.h"

#include <gtest/gtest.h>

#include "model/run/TCallbackData.h"

namespace {

TEST(AddedPathsTest, LooksUpIgnoringCaseAndReportsFirstPosition) {
  TAddedPaths paths;
  paths.Add("trunk/");
  paths.Add("trunk/Über/");
  paths.Add("trunk/über/Readme.TXT");
  paths.Add("TRUNK/ÜBER/");  // a second spelling of an added path

  struct Case {
    const char* path;
    int expected;
  };
  // Only case is folded: "uber" does not match "Über", and "trunk" without its slash is another
  // path.
  for (const Case& c : {Case{"trunk/", 0}, Case{"Trunk/", 0}, Case{"trunk/über/", 1},
                        Case{"TRUNK/ÜBER/README.txt", 2}, Case{"trunk/uber/", -1},
                        Case{"trunk", -1}, Case{"", -1}}) {
    EXPECT_EQ(paths.IndexOf(c.path), c.expected) << c.path;
  }
  // The second spelling is stored as an entry of its own, though lookups stop at position 1.
  EXPECT_EQ(paths.Count(), 4);
  EXPECT_EQ(paths.At(1), "trunk/Über/");
  EXPECT_EQ(paths.At(3), "TRUNK/ÜBER/");

  paths.Clear();
  EXPECT_EQ(paths.Count(), 0);
  EXPECT_EQ(paths.IndexOf("trunk/"), -1);
  paths.Add("tags/");
  EXPECT_EQ(paths.IndexOf("TAGS/"), 0);
}

// A moved file's old path is deleted from the trunk: a later file there is added anew.
TEST(AddedPathsTest, RemovedPathsAreForgottenInAnySpellingAndTheRestKeepTheirOrder) {
  TAddedPaths paths;
  for (const char* path : {"trunk/src/", "trunk/src/a.c", "trunk/src/B.c", "trunk/doc/"}) {
    paths.Add(path);
  }
  // Reserved in another spelling than the added "B.c", and not counted as an added path.
  paths.Reserve("trunk/src/b.c");
  // The path that was never added is ignored; the other two leave 4 - 2 = 2 entries, and
  // "trunk/doc/" moves from 3 to 1.
  paths.Remove({"trunk/src/a.c", "trunk/SRC/b.c", "trunk/gone.c"});
  EXPECT_EQ(paths.Count(), 2);
  EXPECT_EQ(paths.IndexOf("trunk/src/"), 0);
  EXPECT_EQ(paths.IndexOf("trunk/doc/"), 1);
  EXPECT_EQ(paths.IndexOf("trunk/src/a.c"), -1);
  EXPECT_EQ(paths.IndexOf("trunk/src/B.c"), -1);
  EXPECT_TRUE(paths.IsReserved("TRUNK/src/b.c"));
  EXPECT_FALSE(paths.IsReserved("trunk/src/a.c"));
  paths.Add("trunk/src/a.c");
  EXPECT_EQ(paths.IndexOf("trunk/src/a.c"), 2);
}

// The added paths and root IDs must outlive the records.
TEST(AddedPathsTest, ClearRecordsEmptiesTheFourListsOnly) {
  TCallbackData data;
  data.Folders.push_back(std::make_unique<TTCFolderRecord>());
  data.Files.push_back(std::make_unique<TTCFileRecord>());
  data.FileRevisions.push_back(std::make_unique<TTCFileRevisionRecord>());
  data.Labels.push_back(std::make_unique<TTCLabelRecord>());
  data.AddedPaths.Add("trunk/");
  data.RootIDs = {1};
  data.ClearRecords();
  EXPECT_TRUE(data.Folders.empty());
  EXPECT_TRUE(data.Files.empty());
  EXPECT_TRUE(data.FileRevisions.empty());
  EXPECT_TRUE(data.Labels.empty());
  EXPECT_EQ(data.AddedPaths.Count(), 1);
  EXPECT_EQ(data.RootIDs.size(), 1u);
}

}  // namespace

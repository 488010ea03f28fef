/*
 * Checks that added paths keep the position at which they were added and are found in any letter
 * case, and that emptying a run's records leaves its added paths alone.
 */
#include "model/AddedPaths.h"

#include <gtest/gtest.h>

#include "model/TCallbackData.h"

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
  // Case is ignored beyond ASCII, but "u" does not match "ü", and the closing slash counts. The
  // second spelling has its own position 3, yet a look-up gives 1, the first.
  for (const Case& c : {Case{"trunk/", 0}, Case{"Trunk/", 0}, Case{"trunk/über/", 1},
                        Case{"TRUNK/ÜBER/README.txt", 2}, Case{"trunk/uber/", -1},
                        Case{"trunk", -1}, Case{"", -1}}) {
    EXPECT_EQ(paths.IndexOf(c.path), c.expected) << c.path;
  }
  EXPECT_EQ(paths.Count(), 4);
  EXPECT_EQ(paths.At(1), "trunk/Über/");
  EXPECT_EQ(paths.At(3), "TRUNK/ÜBER/");

  paths.Clear();
  EXPECT_EQ(paths.Count(), 0);
  EXPECT_EQ(paths.IndexOf("trunk/"), -1);
  // Positions start at 0 again after Clear; a look-up index left from before would show here.
  paths.Add("tags/");
  EXPECT_EQ(paths.IndexOf("TAGS/"), 0);
}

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

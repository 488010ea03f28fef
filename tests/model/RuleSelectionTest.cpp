#include "model/records/RuleSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/plan/Plan.h"
#include "model/plan/TrunkPaths.h"
#include "model/records/Ordering.h"
#include "model/rules/Rules.h"
#include "model/run/Planning.h"

namespace {

// Root 1 ("$/Shop", known only through its folder src) with README.txt at its top and
// src/main.c, src/bin/app.exe; root 2 with no folder below it, so its path is unknown.
struct Repository {
  TCallbackData data;

  Repository() {
    data.RootIDs = {1, 2};
    data.RootTexts = {"1", "2"};
    Folder(11, 1, "src", "$/Shop/src");
    Folder(12, 11, "bin", "$/Shop/src/bin");
    File(101, 1, "README.txt");
    File(102, 11, "main.c");
    File(103, 12, "app.exe");
    File(201, 2, "tool.c");
    SortFolders(data.Folders);
    SortFiles(data.Files);
  }
  void Folder(std::uint32_t id, std::uint32_t parent, const char* name, const char* path) {
    auto folder = std::make_unique<TTCFolderRecord>();
    folder->ID = id;
    folder->ParentID = parent;
    folder->Name = name;
    folder->TCPath = path;
    data.Folders.push_back(std::move(folder));
  }
  void File(std::uint32_t id, std::uint32_t parent, const char* name) {
    auto file = std::make_unique<TTCFileRecord>();
    file->ID = id;
    file->ParentID = parent;
    file->Name = name;
    data.Files.push_back(std::move(file));
  }
  // A check-in of `file` at `time` by ann with `comments`; revision IDs follow the order.
  void CheckIn(std::uint32_t file, std::int32_t time, const char* comments) {
    auto revision = std::make_unique<TTCFileRevisionRecord>();
    revision->ID = static_cast<std::uint32_t>(data.FileRevisions.size() + 1000);
    revision->ParentID = file;
    revision->Timestamp = TPackedTime(time);
    revision->Author = "ann";
    revision->Comments = comments;
    data.FileRevisions.push_back(std::move(revision));
  }
  std::string PathOf(std::uint32_t fileId) {
    const TTCFileRecord* file = FindFileByID(data.Files, fileId);
    return PlannedFolderPath(data, file->ParentID) + file->Name;
  }
};

TEST(RuleSelectionTest, ARootsPathIsItsFoldersParentsOrElseItsText) {
  Repository repo;
  EXPECT_EQ(TCPathOfFolder(repo.data, repo.data, 1), "$/Shop");
  EXPECT_EQ(TCPathOfFolder(repo.data, repo.data, 11), "$/Shop/src");
  EXPECT_EQ(TCPathOfFolder(repo.data, repo.data, 2), "2");
  // A root that is the top itself, known through a project below it.
  repo.Folder(3, 0, "Tools", "$/Tools");
  repo.Folder(31, 3, "util", "$/Tools/util/");
  SortFolders(repo.data.Folders);
  EXPECT_EQ(TCPathOfFolder(repo.data, repo.data, 0), "$/");
  EXPECT_EQ(TCPathOfFolder(repo.data, repo.data, 3), "$/Tools");
}

// Where each file goes under each rules text, "-" for left out: moves of folders, of a root's
// own files, the first move that holds a file, and moves with root folders.
TEST(RuleSelectionTest, FilesGoWhereTheRulesSendThem) {
  const struct {
    const char* rules;
    bool rootFolders;
    const char* readme;
    const char* main;
    const char* app;
    const char* tool;
  } cases[] = {
      {"", false, "trunk/README.txt", "trunk/src/main.c", "trunk/src/bin/app.exe", "trunk/tool.c"},
      {"exclude *.exe\n", false, "trunk/README.txt", "trunk/src/main.c", "-", "trunk/tool.c"},
      {"exclude $/Shop/src/\ninclude *.c\n", false, "trunk/README.txt", "trunk/src/main.c", "-",
       "trunk/tool.c"},
      {"move $/Shop/src/ -> /\n", false, "trunk/README.txt", "trunk/main.c", "trunk/bin/app.exe",
       "trunk/tool.c"},
      {"move $/Shop/src/bin -> out/x\nmove $/Shop/ -> shop/\n", false, "trunk/shop/README.txt",
       "trunk/shop/src/main.c", "trunk/out/x/app.exe", "trunk/tool.c"},
      {"move $/Shop/src/ -> code/\n", true, "trunk/1/README.txt", "trunk/code/main.c",
       "trunk/code/bin/app.exe", "trunk/2/tool.c"},
  };
  for (const auto& c : cases) {
    Repository repo;
    for (std::uint32_t file : {101u, 102u, 103u, 201u}) repo.CheckIn(file, 100, "start");
    const TRules rules = TRules::Parse(c.rules, "rules.txt");
    repo.data.Rules = &rules;
    repo.data.Settings.RootFolders = c.rootFolders;
    ApplyRules(repo.data);
    PlanConversion(repo.data);
    const auto where = [&](std::uint32_t id) -> std::string {
      for (const auto& revision : repo.data.FileRevisions) {
        if (revision->ParentID == id) return repo.PathOf(id);
      }
      return "-";
    };
    EXPECT_EQ(where(101), c.readme) << c.rules;
    EXPECT_EQ(where(102), c.main) << c.rules;
    EXPECT_EQ(where(103), c.app) << c.rules;
    EXPECT_EQ(where(201), c.tool) << c.rules;
  }
}

// An excluded check-in between two of one comment no longer parts them, and a label left out
// neither tags nor parts; what is left out is kept, with its rule's line, for the audit.
TEST(RuleSelectionTest, ThePlanIsThatOfARepositoryWithoutWhatIsLeftOut) {
  Repository repo;
  repo.CheckIn(102, 100, "work");
  repo.CheckIn(103, 102, "build");
  repo.CheckIn(101, 104, "work");
  for (const char* name : {"nightly-1", "V1"}) {
    repo.data.Labels.push_back(std::make_unique<TTCLabelRecord>());
    repo.data.Labels.back()->Name = name;
    repo.data.Labels.back()->Timestamp = TPackedTime(name[0] == 'V' ? 110 : 103);
  }
  const TRules rules = TRules::Parse("# out\nexclude bin/\nexclude-label nightly-*\n", "r");
  repo.data.Rules = &rules;
  ApplyRules(repo.data);
  const TConversionPlan plan = PlanConversion(repo.data);
  ASSERT_EQ(plan.Count(), 2);
  EXPECT_EQ(plan.Revisions()[0].First, 0);
  EXPECT_EQ(plan.Revisions()[0].Last, 1);
  EXPECT_EQ(plan.Revisions()[1].TagName, "V1");
  ASSERT_EQ(repo.data.LeftOutRevisions.size(), 1u);
  EXPECT_EQ(repo.data.LeftOutRevisions[0].Item->ParentID, 103u);
  EXPECT_EQ(repo.data.LeftOutRevisions[0].RuleLine, 2);
  ASSERT_EQ(repo.data.LeftOutLabels.size(), 1u);
  EXPECT_EQ(repo.data.LeftOutLabels[0].RuleLine, 3);

  // Without rules again, a new loading forgets what the last one left out.
  repo.data.Rules = nullptr;
  ApplyRules(repo.data);
  EXPECT_TRUE(repo.data.LeftOutRevisions.empty());
  EXPECT_TRUE(repo.data.MovedFolders.empty());
}

}  // namespace

/*
 * Checks how check-ins and labels become one run of numbered revisions, and two helpers for trunk
 * paths. PlanLines fills a TCallbackData, builds a TConversionPlan from it and writes the
 * revisions as text, so a case is compared as a list of lines. Groups name a range of check-ins by
 * index; tags name the revision they copy and the last group before them. The update test also
 * hands the plan an earlier state and moves, and its numbers go on from that state.
 */
#include "model/plan/Plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/plan/TrunkPaths.h"
#include "model/run/TCallbackData.h"
#include "model/state/StateRecords.h"

namespace {

// A check-in: its time and comment (a new comment begins a new revision).
struct CheckIn {
  // The client's raw packed number, not seconds; the cases rely on its order alone, so values such
  // as 10 and 30 will do.
  std::int32_t time;
  const char* comments;
};

struct Label {
  const char* name;
  std::int32_t time;
  bool written = false;
};

// The plan written as one line per revision: "1 group 0-1", "2 tag REL from 1 after 1".
std::vector<std::string> PlanLines(const std::vector<CheckIn>& checkIns,
                                   const std::vector<Label>& labels) {
  TCallbackData data;
  std::uint32_t id = 100;
  for (const CheckIn& c : checkIns) {
    auto record = std::make_unique<TTCFileRevisionRecord>();
    record->ID = id;
    // ParentID counts up with ID, so each check-in belongs to a file of its own and a group never
    // holds one file twice.
    record->ParentID = id++;
    record->Timestamp = TPackedTime(c.time);
    record->Author = "ann";
    record->Comments = c.comments;
    data.FileRevisions.push_back(std::move(record));
  }
  for (const Label& l : labels) {
    data.Labels.push_back(std::make_unique<TTCLabelRecord>());
    data.Labels.back()->Name = l.name;
    data.Labels.back()->Timestamp = TPackedTime(l.time);
    data.Labels.back()->Written = l.written;
  }
  std::vector<std::string> lines;
  std::int32_t expectedNumber = 0;
  const TConversionPlan plan(data, data);
  for (const TPlannedRevision& r : plan.Revisions()) {
    EXPECT_EQ(r.Number, ++expectedNumber) << "numbers run on without a gap";
    if (r.IsTag()) {
      lines.push_back(std::to_string(r.Number) + " tag " + r.TagName + " from " +
                      std::to_string(r.CopyFrom) + " after " + std::to_string(r.LastGroup));
    } else {
      lines.push_back(std::to_string(r.Number) + " group " + std::to_string(r.First) + "-" +
                      std::to_string(r.Last));
    }
  }
  // Without check-ins the loop never runs and both sides are 0, even if there are labels.
  EXPECT_EQ(plan.Count(), expectedNumber);
  return lines;
}

using Lines = std::vector<std::string>;

// Tags form a chain: SOON at 50 copies revision 1, LATE copies 2 and LATER copies 3, while the
// last group stays 1 for all three. A label at a group's own time, 20 against 20, comes after that
// group. Tag names are compared without regard to case, so REL after rel becomes REL-2, and the
// slash in a/b becomes an underscore.
TEST(PlanTest, GroupsTakeNumbersAndEachTagFollowsTheLastGroupOlderThanItsLabel) {
  // Negative as a signed number, so a signed sort would put it before 10.
  constexpr std::int32_t kHigh = -2111694717;  // a date in 2044: top bit set
  const struct {
    const char* what;
    std::vector<CheckIn> checkIns;
    std::vector<Label> labels;
    Lines expected;
  } cases[] = {
      {"no file revisions: nothing to tag", {}, {{"REL", 5}}, {}},
      {"one group, no labels", {{10, "a"}, {10, "a"}}, {}, {"1 group 0-1"}},
      {"a label between two groups",
       {{10, "a"}, {30, "b"}},
       {{"REL", 20}},
       {"1 group 0-0", "2 tag REL from 1 after 1", "3 group 1-1"}},
      {"a label older than every group follows the first",
       {{10, "a"}, {30, "b"}},
       {{"OLD", 5}},
       {"1 group 0-0", "2 tag OLD from 1 after 1", "3 group 1-1"}},
      {"labels that no group reaches follow the last, oldest first",
       {{10, "a"}},
       {{"LATE", 90}, {"LATER", 95}, {"SOON", 50}},
       {"1 group 0-0", "2 tag SOON from 1 after 1", "3 tag LATE from 2 after 1",
        "4 tag LATER from 3 after 1"}},
      {"labels of one time keep their order; names are made unique",
       {{10, "a"}, {30, "b"}},
       {{"rel", 20}, {"REL", 20}, {"a/b", 20}},
       {"1 group 0-0", "2 tag rel from 1 after 1", "3 tag REL-2 from 2 after 1",
        "4 tag a_b from 3 after 1", "5 group 1-1"}},
      {"a label at a group's own time follows that group",
       {{10, "a"}, {20, "b"}, {30, "c"}},
       {{"AT", 20}},
       {"1 group 0-0", "2 group 1-1", "3 tag AT from 2 after 2", "4 group 2-2"}},
      {"times from 2044 on sort after 1980",
       {{10, "a"}, {kHigh, "b"}},
       {{"LATE", kHigh + 2}, {"EARLY", 20}},
       {"1 group 0-0", "2 tag EARLY from 1 after 1", "3 group 1-1", "4 tag LATE from 3 after 3"}},
      {"a label written already is left out",
       {{10, "a"}, {30, "b"}},
       {{"DONE", 20, true}, {"REL", 20}},
       {"1 group 0-0", "2 tag REL from 1 after 1", "3 group 1-1"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlanLines(c.checkIns, c.labels), c.expected) << c.what;
  }
}

// An update's moves: those of files without a new check-in in a revision of their own before
// everything new, which later tags copy and point at; the others in the group that holds the
// file's first new check-in.
TEST(PlanTest, AnUpdatesMovesGoFirstOrWithTheFilesFirstNewCheckIn) {
  TCallbackData data;
  for (std::uint32_t i = 0; i < 3; ++i) {
    auto record = std::make_unique<TTCFileRevisionRecord>();
    record->ID = record->ParentID = 100 + i;
    // Times 50, 60 and 70, with a different comment each, so every check-in makes a group of its
    // own.
    record->Timestamp = TPackedTime(50 + 10 * static_cast<std::int32_t>(i));
    record->Author = "ann";
    record->Comments = "change " + std::to_string(i);
    data.FileRevisions.push_back(std::move(record));
  }
  data.Labels.push_back(std::make_unique<TTCLabelRecord>());
  data.Labels.back()->Name = "NEW";
  // Older than every new check-in, yet its tag still comes after the move revision and copies it.
  data.Labels.back()->Timestamp = TPackedTime(45);
  TConversionState state;
  state.LastNumber = 5;
  state.LastGroup = 4;
  state.Revisions = {{4, false, TPackedTime(40)}, {5, true, TPackedTime(42)}};
  // File 7 has no check-in in data, so its move goes into revision 6; file 101 has the check-in at
  // index 1, so its move joins that group.
  const TConversionPlan plan(data, data, &state,
                             {{.FileID = 7, .From = "trunk/a.c", .To = "trunk/b.c", .Alone = true},
                              {.FileID = 101, .From = "trunk/c.c", .To = "trunk/d/c.c"}});

  const TPlannedMoveRevision& moves = plan.MoveRevision();
  EXPECT_EQ(moves.Number, 6);
  EXPECT_EQ(moves.Time, TPackedTime(40)) << "dated at the last converted group";
  // ASSERT ends the test on a wrong size, since the next line indexes the list.
  ASSERT_EQ(moves.Moves.size(), 1u);
  EXPECT_EQ(moves.Moves[0].FileID, 7u);
  // The move revision counts too: 6 to 10 makes five, though Revisions() starts at 7.
  EXPECT_EQ(plan.Count(), 5);
  std::vector<std::string> lines;
  for (const TPlannedRevision& r : plan.Revisions()) {
    std::string line = std::to_string(r.Number) + (r.IsTag() ? " tag from " : " group ") +
                       std::to_string(r.IsTag() ? r.CopyFrom : r.First);
    if (r.IsTag()) line += " after " + std::to_string(r.LastGroup);
    for (const TPlannedMove& move : r.Moves) line += " moves " + std::to_string(move.FileID);
    lines.push_back(line);
  }
  EXPECT_EQ(lines,
            (Lines{"7 tag from 6 after 6", "8 group 0", "9 group 1 moves 101", "10 group 2"}));
}

TEST(TrunkPathsTest, TrunkRelativePathsAreThePathsInsideTheTree) {
  EXPECT_EQ(TrunkRelative("trunk/src/a.c"), "src/a.c");
  EXPECT_EQ(TrunkRelative("trunk/a.c"), "a.c");
  // Only a leading trunk/ is taken off; another path comes back whole.
  EXPECT_EQ(TrunkRelative("tags/a.c"), "tags/a.c");
}

// Git holds no folder without a file: a writer counts those that the conversion added.
TEST(TrunkPathsTest, FoldersWithoutFilesAreCounted) {
  TCallbackData data;
  for (const char* path : {"trunk/a/", "trunk/a/b/", "trunk/a/b/x.c", "trunk/a/empty/", "trunk/c/",
                           "trunk/c/d/", "trunk/E/", "trunk/e/f.c"}) {
    data.AddedPaths.Add(path);
  }
  // trunk/a/empty/, trunk/c/ and trunk/c/d/; trunk/E/ holds f.c under another spelling.
  EXPECT_EQ(CountFoldersWithoutFiles(data), 3);
}

}  // namespace

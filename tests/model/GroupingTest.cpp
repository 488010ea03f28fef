#include "model/plan/Grouping.h"
#include "model/plan/Plan.h"
#include "model/run/TCallbackData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A case that leaves out author and comments gets equal ones in its entries, so file, ID, time and
// labels decide it.
struct Entry {
  std::uint32_t file, id;
  std::int32_t time;
  const char* author = "ann";
  const char* comments = "";
};

// The groups the walk makes, as runs of revision IDs.
std::vector<std::vector<std::uint32_t>> Groups(const std::vector<Entry>& entries,
                                               const std::vector<std::int32_t>& labelTimes) {
  TCallbackData data;
  for (const Entry& e : entries) {
    auto record = std::make_unique<TTCFileRevisionRecord>();
    record->ParentID = e.file;
    record->ID = e.id;
    record->Timestamp = TPackedTime(e.time);
    record->Author = e.author;
    record->Comments = e.comments;
    data.FileRevisions.push_back(std::move(record));
  }
  for (std::int32_t time : labelTimes) {
    data.Labels.push_back(std::make_unique<TTCLabelRecord>());
    data.Labels.back()->Timestamp = TPackedTime(time);
  }
  // The plan that every writer follows makes the groups, not a copy of its loop.
  std::vector<std::vector<std::uint32_t>> groups;
  const TConversionPlan plan(data, data);
  for (const TPlannedRevision& planned : plan.Revisions()) {
    if (planned.IsTag()) continue;
    groups.emplace_back();
    for (int i = planned.First; i <= planned.Last; ++i) {
      groups.back().push_back(entries[static_cast<std::size_t>(i)].id);
    }
  }
  return groups;
}

using G = std::vector<std::vector<std::uint32_t>>;

// One author with empty comments once made one revision of a whole history: a file's three
// check-ins and the labels between them collapsed into the first.
TEST(GroupingTest, ARevisionNeverHidesACheckInNorStraddlesALabel) {
  constexpr std::int32_t kHigh = -2111694717;  // a date in 2044: top bit set
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::int32_t> labels;
    G expected;
  };
  // A label splits when its time is at or after the previous revision and before the next: 100 and
  // 150 part 100 from 200, while 200 does not. With both revisions at 100 no time fits. kHigh is
  // 2183272579 unsigned, so kHigh - 1 lies between 100 and kHigh; compared signed, it would lie
  // below 100 and not split.
  const std::vector<Case> cases = {
      {"different files join", {{1, 10, 100}, {2, 20, 200}, {3, 30, 300}}, {}, {{10, 20, 30}}},
      {"author or comments differ",
       {{1, 10, 100}, {2, 20, 100, "bob"}, {3, 30, 100, "bob", "x"}},
       {},
       {{10}, {20}, {30}}},
      {"a file's second revision starts a new one",
       {{1, 10, 100}, {2, 20, 200}, {1, 11, 300}, {2, 21, 400}},
       {},
       {{10, 20}, {11, 21}}},
      {"the same revision through two roots stays", {{1, 10, 100}, {1, 10, 100}}, {}, {{10, 10}}},
      {"label at the previous time splits", {{1, 10, 100}, {2, 20, 200}}, {100}, {{10}, {20}}},
      {"label between splits", {{1, 10, 100}, {2, 20, 200}}, {150}, {{10}, {20}}},
      {"label at the next time does not", {{1, 10, 100}, {2, 20, 200}}, {200}, {{10, 20}}},
      {"labels outside do not", {{1, 10, 100}, {2, 20, 200}}, {50, 250}, {{10, 20}}},
      {"label within one tick does not", {{1, 10, 100}, {2, 20, 100}}, {100}, {{10, 20}}},
      {"times compare unsigned", {{1, 10, 100}, {2, 20, kHigh}}, {kHigh - 1}, {{10}, {20}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Groups(c.entries, c.labels), c.expected) << c.what;
}

}  // namespace

#include "model/Ordering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kHighID = 2147483648u;  // top bit set: wrong as a signed number

template <typename Record>
std::vector<std::unique_ptr<Record>> WithIDs(const std::vector<std::uint32_t>& ids) {
  std::vector<std::unique_ptr<Record>> list;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    list.push_back(std::make_unique<Record>());
    list.back()->ID = ids[i];
    list.back()->Name = "delivered " + std::to_string(i);
  }
  return list;
}

template <typename Record>
std::vector<std::string> Names(const std::vector<std::unique_ptr<Record>>& list) {
  std::vector<std::string> names;
  for (const auto& record : list) names.push_back(record->Name);
  return names;
}

TEST(OrderingTest, ComparisonsUseUnsignedIDsAndSignedTimestamps) {
  struct Case {
    std::uint32_t a, b;
    int expected;
  };
  for (const Case& c : {Case{1, 2, -1}, Case{2, 1, 1}, Case{7, 7, 0}, Case{kHighID, 2147483647u, 1},
                        Case{0xFFFFFFFFu, kHighID, 1}, Case{0, 0xFFFFFFFFu, -1}}) {
    TTCFolderRecord fa, fb;
    fa.ID = c.a;
    fb.ID = c.b;
    TTCFileRecord la, lb;
    la.ID = c.a;
    lb.ID = c.b;
    EXPECT_EQ(CompareFolderIDs(fa, fb), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(CompareFileIDs(la, lb), c.expected) << c.a << " vs " << c.b;
  }

  struct TimeCase {
    std::int32_t a, b;
    int expected;
  };
  // A date in 2044 or later has the top bit set and sorts before everything.
  for (const TimeCase& c : {TimeCase{-2111694717, 946752469, -1}, TimeCase{946752469, -1, 1},
                            TimeCase{5, 5, 0}, TimeCase{1, 2, -1}}) {
    TTCFileRevisionRecord ra, rb;
    ra.Timestamp = c.a;
    rb.Timestamp = c.b;
    EXPECT_EQ(CompareRevisionTimestamps(ra, rb), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(OrderingTest, SortByUnsignedIDKeepsDuplicatesInDeliveryOrderAndFindsEveryID) {
  // Overlapping roots deliver the same IDs twice.
  auto folders = WithIDs<TTCFolderRecord>({0xFFFFFFFFu, 5, kHighID, 1, 5, 2147483647u, kHighID});
  SortFolders(folders);
  EXPECT_EQ(Names(folders),
            (std::vector<std::string>{"delivered 3", "delivered 1", "delivered 4", "delivered 5",
                                      "delivered 2", "delivered 6", "delivered 0"}));
  for (std::uint32_t id : {1u, 5u, 2147483647u, kHighID, 0xFFFFFFFFu}) {
    const TTCFolderRecord* found = FindFolderByID(folders, id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->ID, id);
  }
  for (std::uint32_t id : {0u, 2u, 6u, kHighID + 1, 0xFFFFFFFEu}) {
    EXPECT_EQ(FindFolderByID(folders, id), nullptr) << id;
  }

  auto files = WithIDs<TTCFileRecord>({3000000000u, 12, kHighID, 12});
  SortFiles(files);
  EXPECT_EQ(Names(files),
            (std::vector<std::string>{"delivered 1", "delivered 3", "delivered 2", "delivered 0"}));
  ASSERT_NE(FindFileByID(files, 3000000000u), nullptr);
  EXPECT_EQ(FindFileByID(files, 3000000000u)->ID, 3000000000u);
  ASSERT_NE(FindFileByID(files, 12), nullptr);
  EXPECT_EQ(FindFileByID(files, 13), nullptr);

  EXPECT_EQ(FindFolderByID({}, 1), nullptr);
  EXPECT_EQ(FindFileByID({}, 0), nullptr);
}

TEST(OrderingTest, RevisionsSortByTimestampThenAuthorThenComments) {
  struct Delivered {
    std::int32_t timestamp;
    const char* author;
    const char* comments;
  };
  const std::vector<Delivered> delivered = {
      {946752469, "kim", "start"},  // 0
      {946752469, "amy", "start"},  // 1
      {-2111694717, "zed", "x"},    // 2: top bit set, first of all
      {946752469, "amy", "fix"},    // 3
      {946752469, "amy", "start"},  // 4: full tie with 1, stays after it
      {946752468, "zed", "x"},      // 5
  };
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> revisions;
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    auto record = std::make_unique<TTCFileRevisionRecord>();
    record->Timestamp = delivered[i].timestamp;
    record->Author = delivered[i].author;
    record->Comments = delivered[i].comments;
    record->ID = static_cast<std::uint32_t>(i);
    revisions.push_back(std::move(record));
  }
  SortFileRevisions(revisions);
  std::vector<std::uint32_t> order;
  for (const auto& r : revisions) order.push_back(r->ID);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 5, 3, 1, 4, 0}));
}

}  // namespace

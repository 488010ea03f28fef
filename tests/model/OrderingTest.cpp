/*
 * Checks the order of the loaded records and the lookups that rest on it. Folders and files are
 * sorted by ID, revisions by time, then author, then comments, with a last rule that keeps the
 * revisions of one file in ID order within a tick. IDs and times count as unsigned numbers
 * throughout, so many cases have the top bit set. The tests build small lists in a chosen delivery
 * order, sort them and read back a mark that tells where each record came from.
 */
#include "model/records/Ordering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kHighID = 2147483648u;  // top bit set: wrong as a signed number

// The name keeps the place in which a record was delivered. Records with equal IDs could not be
// told apart otherwise, and a sort that swaps them would go unnoticed.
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

// Gives the names in list order, so a single comparison checks the whole sort.
template <typename Record>
std::vector<std::string> Names(const std::vector<std::unique_ptr<Record>>& list) {
  std::vector<std::string> names;
  for (const auto& record : list) names.push_back(record->Name);
  return names;
}

TEST(OrderingTest, ComparisonsUseUnsignedIDsAndUnsignedTimestamps) {
  struct Case {
    std::uint32_t a, b;
    int expected;
  };
  // The result must be exactly -1, 0 or 1. Subtracting would not do: 0 - 0xFFFFFFFF wraps around
  // to 1, though 0 is the smaller ID. As signed numbers, 2147483648 would come before 2147483647.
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

  // The values are signed as they are stored but compared as unsigned: -2111694717 counts as
  // 2183272579 and is later than 946752469, and -1 is the latest time there is.
  struct TimeCase {
    std::int32_t a, b;
    int expected;
  };
  // A date in 2044 or later has the top bit set; as a signed number it once sorted first.
  for (const TimeCase& c :
       {TimeCase{-2111694717, 946752469, 1}, TimeCase{946752469, -1, -1}, TimeCase{5, 5, 0},
        TimeCase{1, 2, -1}, TimeCase{-2111694717, -2111694716, -1}}) {
    TTCFileRevisionRecord ra, rb;
    ra.Timestamp = TPackedTime(c.a);
    rb.Timestamp = TPackedTime(c.b);
    EXPECT_EQ(CompareRevisionTimestamps(ra, rb), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(OrderingTest, SortByUnsignedIDKeepsDuplicatesInDeliveryOrderAndFindsEveryID) {
  // Overlapping roots deliver the same IDs twice.
  auto folders = WithIDs<TTCFolderRecord>({0xFFFFFFFFu, 5, kHighID, 1, 5, 2147483647u, kHighID});
  // The two records with ID 5 were delivered at 1 and 4 and the two with the high ID at 2 and 6;
  // each pair must keep that order, which takes a stable sort.
  SortFolders(folders);
  EXPECT_EQ(Names(folders),
            (std::vector<std::string>{"delivered 3", "delivered 1", "delivered 4", "delivered 5",
                                      "delivered 2", "delivered 6", "delivered 0"}));
  // Covers the first and last ID in the list, the two on either side of the top bit, and IDs that
  // are there twice.
  for (std::uint32_t id : {1u, 5u, 2147483647u, kHighID, 0xFFFFFFFFu}) {
    const TTCFolderRecord* found = FindFolderByID(folders, id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_EQ(found->ID, id);
  }
  // IDs below the lowest, in the gaps, and right beside ones that exist. The answer must be null,
  // not the nearest record.
  for (std::uint32_t id : {0u, 2u, 6u, kHighID + 1, 0xFFFFFFFEu}) {
    EXPECT_EQ(FindFolderByID(folders, id), nullptr) << id;
  }

  // The same rules for files, which have their own sort and lookup: 12 twice in delivery order,
  // then 2147483648, then 3000000000.
  auto files = WithIDs<TTCFileRecord>({3000000000u, 12, kHighID, 12});
  SortFiles(files);
  EXPECT_EQ(Names(files),
            (std::vector<std::string>{"delivered 1", "delivered 3", "delivered 2", "delivered 0"}));
  ASSERT_NE(FindFileByID(files, 3000000000u), nullptr);
  EXPECT_EQ(FindFileByID(files, 3000000000u)->ID, 3000000000u);
  ASSERT_NE(FindFileByID(files, 12), nullptr);
  EXPECT_EQ(FindFileByID(files, 13), nullptr);

  // An empty list is allowed and finds nothing.
  EXPECT_EQ(FindFolderByID({}, 1), nullptr);
  EXPECT_EQ(FindFileByID({}, 0), nullptr);
}

TEST(OrderingTest, RevisionsSortByTimestampThenAuthorThenComments) {
  struct Delivered {
    std::int32_t timestamp;
    const char* author;
    const char* comments;
  };
  // At 946752469, amy goes before kim, and within amy "fix" goes before "start"; that gives 3, 1,
  // 4, 0. Record 5 is one lower in time and goes first, although its author sorts last.
  const std::vector<Delivered> delivered = {
      {946752469, "kim", "start"},  // 0
      {946752469, "amy", "start"},  // 1
      {-2111694717, "zed", "x"},    // 2: top bit set (2044), last of all
      {946752469, "amy", "fix"},    // 3
      {946752469, "amy", "start"},  // 4: full tie with 1, stays after it
      {946752468, "zed", "x"},      // 5
  };
  std::vector<std::unique_ptr<TTCFileRevisionRecord>> revisions;
  for (std::size_t i = 0; i < delivered.size(); ++i) {
    auto record = std::make_unique<TTCFileRevisionRecord>();
    record->Timestamp = TPackedTime(delivered[i].timestamp);
    record->Author = delivered[i].author;
    record->Comments = delivered[i].comments;
    record->ID = static_cast<std::uint32_t>(i);
    // With one file for all of them, the rule for revisions of the same file would apply, and the
    // four records at the same time would come out by ID as 0, 1, 3, 4.
    record->ParentID = 100 + static_cast<std::uint32_t>(i);  // one file each
    revisions.push_back(std::move(record));
  }
  SortFileRevisions(revisions);
  std::vector<std::uint32_t> order;
  for (const auto& r : revisions) order.push_back(r->ID);
  EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 3, 1, 4, 0, 2}));
}

// The author and comment keys once put a file's later revision of the same tick before its
// earlier one, so the trunk ended with the old text.
TEST(OrderingTest, RevisionsOfOneFileInOneTickKeepAscendingIDs) {
  struct Delivered {
    std::int32_t timestamp;
    std::uint32_t file, id;
    const char* author;
  };
  struct Case {
    const char* what;
    std::vector<Delivered> delivered;
    std::vector<std::uint32_t> expectedIds;
  };
  // In the second case the authors give 13, 20, 11, 12. File 1 holds the first, third and fourth
  // places and gets its IDs back in ascending order there, while 20 stays second: 11, 20, 12, 13.
  // In the third case the times differ, so 12 stays before 11 in spite of its higher ID. In the
  // last, a signed comparison would put 2147483648 before 5.
  const std::vector<Case> cases = {
      {"two revisions, later one sorts first by author",
       {{100, 1, 11, "zoe"}, {100, 1, 12, "adam"}},
       {11, 12}},
      {"other files keep their places",
       {{100, 1, 13, "adam"}, {100, 2, 20, "bob"}, {100, 1, 11, "carl"}, {100, 1, 12, "dora"}},
       {11, 20, 12, 13}},
      {"only within one tick", {{102, 1, 11, "adam"}, {100, 1, 12, "zoe"}}, {12, 11}},
      {"the same revision through two roots stays twice",
       {{100, 1, 12, "adam"}, {100, 1, 12, "adam"}, {100, 1, 11, "zoe"}},
       {11, 12, 12}},
      {"unsigned IDs", {{100, 1, kHighID, "adam"}, {100, 1, 5, "zoe"}}, {5, kHighID}},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<TTCFileRevisionRecord>> revisions;
    // Comments are left unset, so within a tick only the author and the rule for one file decide.
    for (const Delivered& d : c.delivered) {
      auto record = std::make_unique<TTCFileRevisionRecord>();
      record->Timestamp = TPackedTime(d.timestamp);
      record->ParentID = d.file;
      record->ID = d.id;
      record->Author = d.author;
      revisions.push_back(std::move(record));
    }
    SortFileRevisions(revisions);
    std::vector<std::uint32_t> order;
    for (const auto& r : revisions) order.push_back(r->ID);
    // Only the IDs are compared; two entries for the same revision count as equal, so their order
    // among themselves is left open.
    EXPECT_EQ(order, c.expectedIds) << c.what;
  }
}

}  // namespace

/*
 * Checks that the author summary orders packed times as dates, over the whole list and for each
 * author.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "model/records/AuthorList.h"
#include "model/run/TCallbackData.h"

namespace {

// The year since 1980 starts at bit 25, the month at 21, the day at 16; the zero low bits mean
// midnight. Shifting unsigned avoids signed overflow: 2044 gives 64 << 25, already the sign bit.
std::int32_t PackedDay(int year, int month, int day) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(year - 1980) << 25) |
                                   (static_cast<std::uint32_t>(month) << 21) |
                                   (static_cast<std::uint32_t>(day) << 16));
}

// A packed time from 2044 on is negative as a signed number; compared so, the summary said
// "2050-06-01 to 2010-01-01".
TEST(AuthorSummary, DatesFrom2044OnComeAfterEarlierOnes) {
  TCallbackData data;
  // The later date goes in first, so input order cannot pass for sorting.
  for (const std::int32_t time : {PackedDay(2050, 6, 1), PackedDay(2010, 1, 1)}) {
    auto revision = std::make_unique<TTCFileRevisionRecord>();
    revision->Author = "dev";
    revision->Timestamp = TPackedTime(time);
    data.FileRevisions.push_back(std::move(revision));
  }
  const auto lines = AuthorSummaryLines(CollectAuthors(data, *data.Mappings));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1 user, 2 file revisions, 2010-01-01 00:00:00 to 2050-06-01 00:00:00");
  EXPECT_EQ(lines[1], "  dev: 2 file revisions, 2010-01-01 00:00:00 to 2050-06-01 00:00:00");
}

}  // namespace

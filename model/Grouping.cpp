#include "model/Grouping.h"

#include <cstdint>

namespace {

// Seconds since a fixed day of a packed DOS date and time; only differences are used.
std::int64_t SecondsOf(std::int32_t timestamp) {
  const auto packed = static_cast<std::uint32_t>(timestamp);
  const std::int64_t year = 1980 + static_cast<std::int64_t>(packed >> 25);
  const std::int64_t month = (packed >> 21) & 0x0F;
  const std::int64_t day = (packed >> 16) & 0x1F;
  // Days from civil date (proleptic Gregorian), valid for any field values.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = y / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  const std::int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t seconds =
      ((packed >> 11) & 0x1F) * 3600 + ((packed >> 5) & 0x3F) * 60 + (packed & 0x1F) * 2;
  return days * 86400 + seconds;
}

}  // namespace

void TRevisionGrouping::Begin(std::size_t first) { first_ = first; }

bool TRevisionGrouping::Joins(std::size_t next) {
  const TTCFileRevisionRecord& head = *data_.FileRevisions[first_];
  const TTCFileRevisionRecord& candidate = *data_.FileRevisions[next];
  const std::int32_t maxGap = data_.Settings.MaxGapSeconds;
  if (maxGap > 0 && next > first_ &&
      SecondsOf(candidate.Timestamp) - SecondsOf(data_.FileRevisions[next - 1]->Timestamp) >
          maxGap) {
    return false;
  }
  // Every member equals the head, so comparing with it is comparing with the neighbour.
  return candidate.Comments == head.Comments && candidate.Author == head.Author;
}

#include "model/Grouping.h"

#include <algorithm>

namespace {

std::uint32_t PackedTime(std::int32_t timestamp) { return static_cast<std::uint32_t>(timestamp); }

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

TRevisionGrouping::TRevisionGrouping(const TCallbackData& data) : data_(data) {
  labelTimes_.reserve(data.Labels.size());
  for (const auto& label : data.Labels) labelTimes_.push_back(PackedTime(label->Timestamp));
  std::sort(labelTimes_.begin(), labelTimes_.end());
}

void TRevisionGrouping::Begin(std::size_t first) {
  first_ = first;
  revisionOfFile_.clear();
  Add(*data_.FileRevisions[first]);
}

bool TRevisionGrouping::Joins(std::size_t next) {
  const TTCFileRevisionRecord& candidate = *data_.FileRevisions[next];
  const TTCFileRevisionRecord& previous = *data_.FileRevisions[next - 1];
  if (!SameAuthorAndComments(candidate) || HoldsAnotherRevisionOfItsFile(candidate) ||
      LabelBetween(previous, candidate) || BeyondMaxGap(previous, candidate)) {
    return false;
  }
  Add(candidate);
  return true;
}

bool TRevisionGrouping::SameAuthorAndComments(const TTCFileRevisionRecord& candidate) const {
  const TTCFileRevisionRecord& head = *data_.FileRevisions[first_];
  // Every member equals the head, so comparing with it is comparing with the neighbour.
  return candidate.Comments == head.Comments && candidate.Author == head.Author;
}

// One revision holds one state of each file: a second revision of a file would hide the
// first. The same revision reached through two overlapping roots is no second one.
bool TRevisionGrouping::HoldsAnotherRevisionOfItsFile(
    const TTCFileRevisionRecord& candidate) const {
  const auto found = revisionOfFile_.find(candidate.ParentID);
  return found != revisionOfFile_.end() && found->second != candidate.ID;
}

// A tag copies the trunk as it stands after some revision, so no revision may hold check-ins
// from both sides of a label's time: previous <= label < candidate.
bool TRevisionGrouping::LabelBetween(const TTCFileRevisionRecord& previous,
                                     const TTCFileRevisionRecord& candidate) const {
  const auto label =
      std::lower_bound(labelTimes_.begin(), labelTimes_.end(), PackedTime(previous.Timestamp));
  return label != labelTimes_.end() && *label < PackedTime(candidate.Timestamp);
}

// With a time limit, a check-in more than that long after the previous one begins a revision
// of its own.
bool TRevisionGrouping::BeyondMaxGap(const TTCFileRevisionRecord& previous,
                                     const TTCFileRevisionRecord& candidate) const {
  const std::int32_t maxGap = data_.Settings.MaxGapSeconds;
  return maxGap > 0 && SecondsOf(candidate.Timestamp) - SecondsOf(previous.Timestamp) > maxGap;
}

void TRevisionGrouping::Add(const TTCFileRevisionRecord& member) {
  revisionOfFile_.emplace(member.ParentID, member.ID);
}

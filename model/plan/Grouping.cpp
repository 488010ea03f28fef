#include "model/plan/Grouping.h"

#include <algorithm>

#include "model/records/ClientTimes.h"

TRevisionGrouping::TRevisionGrouping(const TLoadedRecords& records, const TRunContext& run)
    : records_(records), run_(run) {
  labelTimes_.reserve(records.Labels.size());
  for (const auto& label : records.Labels) labelTimes_.push_back(TimeKey(*label));
  std::sort(labelTimes_.begin(), labelTimes_.end());
}

void TRevisionGrouping::Begin(std::size_t first) {
  first_ = first;
  revisionOfFile_.clear();
  Add(*records_.FileRevisions[first]);
}

bool TRevisionGrouping::Joins(std::size_t next) {
  const TTCFileRevisionRecord& candidate = *records_.FileRevisions[next];
  const TTCFileRevisionRecord& previous = *records_.FileRevisions[next - 1];
  if (!SameAuthorAndComments(candidate) || HoldsAnotherRevisionOfItsFile(candidate) ||
      LabelBetween(previous, candidate) || BeyondMaxGap(previous, candidate)) {
    return false;
  }
  Add(candidate);
  return true;
}

bool TRevisionGrouping::SameAuthorAndComments(const TTCFileRevisionRecord& candidate) const {
  const TTCFileRevisionRecord& head = *records_.FileRevisions[first_];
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
  const auto label = std::lower_bound(labelTimes_.begin(), labelTimes_.end(), TimeKey(previous));
  return label != labelTimes_.end() && *label < TimeKey(candidate);
}

// With a time limit, a check-in more than that long after the previous one begins a revision
// of its own.
bool TRevisionGrouping::BeyondMaxGap(const TTCFileRevisionRecord& previous,
                                     const TTCFileRevisionRecord& candidate) const {
  const std::int32_t maxGap = run_.Settings.MaxGapSeconds;
  return maxGap > 0 && SecondsBetween(previous, candidate) > maxGap;
}

void TRevisionGrouping::Add(const TTCFileRevisionRecord& member) {
  revisionOfFile_.emplace(member.ParentID, member.ID);
}

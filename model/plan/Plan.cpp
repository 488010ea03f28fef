#include "model/plan/Plan.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "model/plan/Grouping.h"
#include "model/plan/Names.h"
#include "model/records/ClientTimes.h"
#include "model/records/Ordering.h"
#include "model/state/StateRecords.h"

namespace {

// The labels to tag, oldest first, equal times in the order of Labels; handed out by time.
class TLabelQueue {
 public:
  explicit TLabelQueue(const TLoadedRecords& records) {
    for (const auto& label : records.Labels) {
      if (!label->Written) labels_.push_back(label.get());
    }
    std::stable_sort(
        labels_.begin(), labels_.end(),
        [](const TTCLabelRecord* a, const TTCLabelRecord* b) { return TimeKey(*a) < TimeKey(*b); });
    taken_.assign(labels_.size(), false);
  }

  // The labels not handed out yet that are older than `time`, oldest first. Group times need not
  // ascend (hand-made records), so those before the first untaken one may still wait.
  std::vector<TTCLabelRecord*> TakeOlderThan(std::int64_t time) {
    std::vector<TTCLabelRecord*> due;
    for (std::size_t i = first_; i < labels_.size(); ++i) {
      if (TimeKey(*labels_[i]) >= time) break;
      if (!taken_[i]) Take(i, due);
    }
    return due;
  }

  std::vector<TTCLabelRecord*> TakeRest() {
    std::vector<TTCLabelRecord*> due;
    for (std::size_t i = first_; i < labels_.size(); ++i) {
      if (!taken_[i]) Take(i, due);
    }
    return due;
  }

 private:
  void Take(std::size_t i, std::vector<TTCLabelRecord*>& due) {
    taken_[i] = true;
    due.push_back(labels_[i]);
    while (first_ < labels_.size() && taken_[first_]) ++first_;
  }

  std::vector<TTCLabelRecord*> labels_;
  std::vector<bool> taken_;
  std::size_t first_ = 0;
};

}  // namespace

TConversionPlan::TConversionPlan(const TLoadedRecords& records, const TRunContext& run,
                                 const TConversionState* continued,
                                 std::vector<TPlannedMove> moves) {
  const int count = static_cast<int>(records.FileRevisions.size());
  TRevisionGrouping grouping(records, run);
  TLabelQueue labels(records);
  TTagNames tagNames;
  std::int32_t number = 0;
  std::int32_t lastGroup = 0;
  // The time of the continued conversion's last group: an older label names an earlier trunk.
  std::optional<TPackedTime> continuedTime;
  if (continued != nullptr) {
    number = continued->LastNumber;
    lastGroup = continued->LastGroup;
    for (const std::string& name : StateTagNames(*continued, TTagNameKind::Planned))
      tagNames.Hold(name);
    for (const TStateRevision& revision : continued->Revisions) {
      if (revision.Number == lastGroup) continuedTime = revision.Time;
    }
  }
  // The moves that a group makes, by file ID; the others come first, in a revision of their own.
  std::unordered_map<std::uint32_t, TPlannedMove> pending;
  for (TPlannedMove& move : moves) {
    if (move.Alone) {
      moveRevision_.Moves.push_back(std::move(move));
    } else {
      pending.emplace(move.FileID, std::move(move));
    }
  }
  if (!moveRevision_.Moves.empty() && continuedTime) {
    moveRevision_.Number = lastGroup = ++number;
    moveRevision_.Time = *continuedTime;
  }
  const auto addTags = [&](const std::vector<TTCLabelRecord*>& due) {
    for (TTCLabelRecord* label : due) {
      TPlannedRevision& tag = revisions_.emplace_back();
      tag.Number = ++number;
      tag.Label = label;
      tag.TagName = tagNames.Take(label->Name);
      tag.CopyFrom = TagCopySource(number);
      tag.LastGroup = lastGroup;
      if (continuedTime && label->Timestamp < *continuedTime) {
        tag.CopyFrom = tag.LastGroup = StateGroupAt(*continued, label->Timestamp);
      }
    }
  };
  for (int position = 0; position < count;) {
    grouping.Begin(static_cast<std::size_t>(position));
    int last = position;
    while (last + 1 < count && grouping.Joins(static_cast<std::size_t>(last + 1))) ++last;
    if (lastGroup > 0) {
      addTags(labels.TakeOlderThan(
          TimeKey(*records.FileRevisions[static_cast<std::size_t>(position)])));
    }
    TPlannedRevision& group = revisions_.emplace_back();
    group.Number = lastGroup = ++number;
    group.First = position;
    group.Last = last;
    for (; !pending.empty() && position <= last; ++position) {
      const auto move =
          pending.find(records.FileRevisions[static_cast<std::size_t>(position)]->ParentID);
      if (move == pending.end()) continue;
      group.Moves.push_back(std::move(move->second));
      pending.erase(move);
    }
    position = last + 1;
  }
  if (lastGroup > 0) addTags(labels.TakeRest());
}

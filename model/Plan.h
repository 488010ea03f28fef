// The plan of a conversion that every output format follows: the revisions in their order,
// each a group of neighbouring file revisions (Grouping.h) or the tag of one label, with the
// numbers they take and the names the tags get. The paths of the trunk are planned beside it
// (TrunkPaths.h, PlannedPaths.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/TCallbackData.h"

struct TConversionState;

struct TPlannedRevision {
  // The revision's number in the dump, a commit's mark in a fast-import stream. Revision 0
  // holds no file revision; the planned ones count from 1, tags included.
  std::int32_t Number = 0;
  // The label of a tag; null for a group, which is FileRevisions[First..Last].
  TTCLabelRecord* Label = nullptr;
  int First = 0;
  int Last = -1;
  // A tag: its name (the label's, made safe and unique), the revision whose trunk it copies
  // (the one right before it, TagCopySource) and the group that made that trunk (the last one
  // before it: a tag revision holds no commit of its own).
  std::string TagName;
  std::int32_t CopyFrom = 0;
  std::int32_t LastGroup = 0;

  bool IsTag() const { return Label != nullptr; }
};

// The revision whose trunk the tag of revision `tagNumber` copies: the trunk as it stands
// right before the tag.
inline std::int32_t TagCopySource(std::int32_t tagNumber) { return tagNumber - 1; }

class TConversionPlan {
 public:
  // Plans the loaded records: a tag copies the trunk as it stood at its label's time, after the
  // last group older than the label; labels older than every group follow the first one, and
  // labels that the groups do not reach follow the last one, oldest first (equal times in the
  // order of Labels). Without file revisions nothing is planned: there is no trunk to tag.
  // Labels already Written are left out.
  // Continuing the conversion that `continued` recorded (an update), the numbers go on from
  // its last one, its tag names are held, and a label older than its last group copies the
  // group whose trunk the label's time names.
  explicit TConversionPlan(const TCallbackData& data, const TConversionState* continued = nullptr);

  const std::vector<TPlannedRevision>& Revisions() const { return revisions_; }
  // The planned revisions: groups and tags.
  std::int32_t Count() const { return static_cast<std::int32_t>(revisions_.size()); }

 private:
  std::vector<TPlannedRevision> revisions_;
};

// Starts a conversion of the loaded records: plans the trunk's paths (PlanTrunkPaths, which
// logs), restores the trunk that `continued` recorded, and then plans the revisions.
TConversionPlan PlanConversion(TCallbackData& data, const TConversionState* continued = nullptr);

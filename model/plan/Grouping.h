// Which neighbouring file revisions become one Subversion revision. The order of
// FileRevisions is the loader's (Ordering.h); this is the one place that cuts it into groups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "model/base/RunContext.h"
#include "model/records/LoadedRecords.h"

// A group runs on while every rule lets the next entry join: the same Author and Comments
// as its first entry; no second revision of a file already in it; no label's time between
// the neighbours; with a time limit, no more than that between neighbours. Each rule is one
// private check, so that a further rule is one more.
class TRevisionGrouping {
 public:
  TRevisionGrouping(const TLoadedRecords& records, const TRunContext& run);

  // Starts a group at FileRevisions[first].
  void Begin(std::size_t first);
  // True when FileRevisions[next], the entry right after the group's last one, joins the
  // group (and becomes its last); false when it begins the next group.
  bool Joins(std::size_t next);

 private:
  bool SameAuthorAndComments(const TTCFileRevisionRecord& candidate) const;
  bool HoldsAnotherRevisionOfItsFile(const TTCFileRevisionRecord& candidate) const;
  bool LabelBetween(const TTCFileRevisionRecord& previous,
                    const TTCFileRevisionRecord& candidate) const;
  bool BeyondMaxGap(const TTCFileRevisionRecord& previous,
                    const TTCFileRevisionRecord& candidate) const;
  void Add(const TTCFileRevisionRecord& member);

  const TLoadedRecords& records_;
  const TRunContext& run_;
  std::size_t first_ = 0;
  // File ID to the revision ID the group holds of it.
  std::unordered_map<std::uint32_t, std::uint32_t> revisionOfFile_;
  // The labels' times (TimeKey), ascending.
  std::vector<std::int64_t> labelTimes_;
};

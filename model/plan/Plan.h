// The plan of a conversion that every output format follows: the revisions in their order,
// each a group of neighbouring file revisions (Grouping.h) or the tag of one label, with the
// numbers they take and the names the tags get. The paths of the trunk are planned beside it
// (TrunkPaths.h, PlannedPaths.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/base/RunContext.h"
#include "model/records/LoadedRecords.h"
#include "model/time/PackedTime.h"

struct TConversionState;

// One file to move: its node path in the trunk as converted ("trunk/..."), and where the trunk
// puts it now, as planned (the run places it again when it writes the move, which may rename
// it where it meets a folder).
struct TPlannedMove {
  std::uint32_t FileID = 0;
  std::string From;
  std::string To;
  // It has no new check-in, or another file or folder takes its old path in this update: it
  // moves in a revision of its own before anything new is written.
  bool Alone = false;
};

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
  // A group of an update: the files it moves before its own files, those whose first new
  // check-in it holds.
  std::vector<TPlannedMove> Moves;

  bool IsTag() const { return Label != nullptr; }
};

// An update's revision of its own for the moves that no group makes (TPlannedMove::Alone): it
// comes before everything new, dated at the last converted group's time.
struct TPlannedMoveRevision {
  std::int32_t Number = 0;  // 0: there is none
  TPackedTime Time;
  std::vector<TPlannedMove> Moves;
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
  // group whose trunk the label's time names. Its `moves` (FindMoves) go to the group of each
  // file's first new check-in, or into the revision of their own that comes first.
  TConversionPlan(const TLoadedRecords& records, const TRunContext& run,
                  const TConversionState* continued = nullptr,
                  std::vector<TPlannedMove> moves = {});

  const std::vector<TPlannedRevision>& Revisions() const { return revisions_; }
  const TPlannedMoveRevision& MoveRevision() const { return moveRevision_; }
  // The planned revisions: the move revision, groups and tags.
  std::int32_t Count() const {
    return static_cast<std::int32_t>(revisions_.size()) + (moveRevision_.Number != 0 ? 1 : 0);
  }

 private:
  std::vector<TPlannedRevision> revisions_;
  TPlannedMoveRevision moveRevision_;
};

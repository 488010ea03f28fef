// What a run learns and counts as it writes, for its summary, the audit and the state file.
// Made anew by each run.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "model/proof/ContentCheck.h"

// What a run wrote, for its closing summary.
struct TRunCounts {
  std::int32_t Revisions = 0;  // revisions of file revisions, revision 0 not counted
  std::int32_t Tags = 0;
  std::int64_t FileRevisionsCheckedOut = 0;
  std::uint64_t ContentBytes = 0;
  // Added folders that hold no file, which a format without folders (Git) leaves out; -1 when
  // the format keeps them.
  std::int32_t FoldersLeftOut = -1;
};

struct TRunResult {
  TRunCounts Counts;
  // The check of each check-out's content and the audit's findings; made anew by the plan.
  TContentCheck Check;
  // Set by a finished run that recorded its state: whether that differs from the state it
  // continued. A state file that would be written again as it stands is left alone.
  bool StateChanged = false;
  // The trunk paths (trunk-relative) in Git LFS for their size, which stay there.
  std::set<std::string> LfsBySize;
  // What the Git meta files were made of, as the last commit holds them.
  TMetaFileParts MetaParts;
};

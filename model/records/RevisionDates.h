// Revisions that a client with a slow clock dated before the revision they follow.
#pragma once

#include <cstddef>

#include "model/base/RunContext.h"
#include "model/records/LoadedRecords.h"

// Over FileRevisions[first..end), one file's revisions as the client delivered them: one
// level-0 line per file revision dated before the revision delivered before it, naming the
// file and both revisions. The dump keeps the time order all the same, so the file's latest
// content in it may be the older one.
void LogRevisionsDatedBeforePredecessors(TLoadedRecords& records, const TRunContext& run,
                                         std::size_t first, std::size_t end);

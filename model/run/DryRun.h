// A dry run (--dry-run): the loaded records planned as a run would plan them, and the plan
// said, with nothing checked out and no output written; a fraction of a run's time.
#pragma once

#include "model/run/TCallbackData.h"

struct TConversionState;

// Plans the conversion (PlanConversion; an update's with `continued`) and says it. Level 1:
// one line of the revisions and tags, the file revisions planned and left out (by rule), and
// the bytes of content that the client reports for those planned. Level 2 besides: each
// revision with its number, date, author, count of file revisions and the first line of its
// comment, then each file's path as the run writes it (after the rules, and after the
// renames that the run logs as it would); each tag with the revision it copies. The audit's
// rows (data.Check) are "planned" at those paths.
void DryRunConversion(TCallbackData& data, const TConversionState* continued = nullptr);

// The start of every run: the plan of the loaded records, with what an update takes over from
// the conversion it continues and what the content check is to hold the run to.
#pragma once

#include "model/plan/Plan.h"
#include "model/run/TCallbackData.h"

// Starts a conversion of the loaded records: plans the trunk's paths (PlanTrunkPaths, which
// logs), restores the trunk that `continued` recorded, and then plans the revisions.
TConversionPlan PlanConversion(TCallbackData& data, const TConversionState* continued = nullptr);

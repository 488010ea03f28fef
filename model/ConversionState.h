// A conversion's state (--state, --update): its records (StateRecords.h), its text and file
// (StateText.h), and what an update does with it (UpdatePolicy.h); and how a writer's walk
// ends and records it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "model/StateRecords.h"
#include "model/StateText.h"
#include "model/UpdatePolicy.h"

class TCheckOutArea;
class TConversionPlan;

// How every writer ends a walk that ran its course (`walked` false: one that could not): true
// when it did, every check-out left its file and agreed with the client. Only such a run, not
// aborted, adds to `state` (may be null) what it wrote, and sets data.StateChanged; an update
// adds to the state it started from, a run anew replaces it.
bool ConcludeConversion(TCallbackData& data, bool walked, const std::optional<TCheckOutArea>& area,
                        const TConversionPlan& plan, TConversionState* state,
                        const std::map<std::int32_t, std::string>& writtenNames);

// The context of a conversion, in parts of one lifetime and one owner each: the loaded records
// (the loader), the chosen roots (the window or the command line), the trunk's paths (the path
// rules, TrunkPaths.h), the run's context (whoever starts the run) and its result (the run).
// Each part is a base, so that a function takes only the part it uses and a caller passes the
// whole; a step that uses several takes its room's view of them, which the whole gives.
#pragma once

#include "model/base/RunContext.h"
#include "model/plan/TrunkState.h"
#include "model/proof/RunResult.h"
#include "model/records/LoadedRecords.h"
#include "model/records/Loading.h"
#include "model/records/RootList.h"

struct TCallbackData : TLoadedRecords, TRootList, TTrunkState, TRunContext, TRunResult {
  operator TLoading() { return {*this, *this, *this, MovedFolders}; }
  operator TTrunkView() const { return {*this, *this, *this, *this}; }
  operator TTrunkParts() { return {*this, *this, *this, *this}; }
};

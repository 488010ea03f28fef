/*
 * Builds the plan from the loaded records and any recorded state, setting up the trunk and
 * data.Check on the way.
 */
#include "model/run/Planning.h"

#include <utility>
#include <vector>

#include "model/plan/PlannedPaths.h"
#include "model/run/ConversionState.h"
#include "model/run/UpdateMoves.h"

TConversionPlan PlanConversion(TCallbackData& data, const TConversionState* continued) {
  data.Check = TContentCheck(data.Settings.Verify, !data.Settings.AuditFile.empty());
  PlanTrunkPaths(data);
  std::vector<TPlannedMove> moves;
  if (continued != nullptr) {
    // Must come before FindMoves, which looks the recorded paths up in data.AddedPaths.
    RestoreTrunk(data, *continued);
    moves = FindMoves(data, *continued);
  }
  TConversionPlan plan(data, data, continued, std::move(moves));
  data.Check.Plan(data, plan);
  if (continued != nullptr) PlanFromState(data, *continued, plan);
  return plan;
}

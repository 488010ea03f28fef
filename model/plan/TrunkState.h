// The trunk of the conversion being written, and the parts of a conversion that its paths are
// made of (TrunkPaths.h): the folders, the roots, the trunk so far and the run's settings. A
// conversion's whole (TCallbackData) gives them; the trunk's paths see no more of it.
#pragma once

#include <string>
#include <vector>

#include "model/base/RunContext.h"
#include "model/plan/AddedPaths.h"
#include "model/records/Loading.h"

struct TTrunkState {
  TAddedPaths AddedPaths;
  // With Settings.RootFolders: the trunk folder of each root, parallel to RootIDs; set by the
  // plan (PlanTrunkPaths).
  std::vector<std::string> RootFolderNames;
  // Set with the rules after loading (ApplyRules).
  TMovedFolders MovedFolders;
};

// The trunk's paths as they stand, read.
struct TTrunkView {
  const TLoadedRecords& Records;
  const TRootList& Roots;
  const TTrunkState& Trunk;
  const TRunContext& Run;
};

// The trunk's paths as a conversion adds to them.
struct TTrunkParts {
  const TLoadedRecords& Records;
  const TRootList& Roots;
  TTrunkState& Trunk;
  const TRunContext& Run;

  operator TTrunkView() const { return {Records, Roots, Trunk, Run}; }
};

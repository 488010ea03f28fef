// The context of a conversion, in parts of one lifetime and one owner each: the loaded records
// (the loader), the chosen roots (the window or the command line), the trunk's paths (the path
// rules, TrunkPaths.h), the run's context (whoever starts the run) and its result (the run).
// Each part is a base, so that a function takes only the part it uses and a caller passes the
// whole.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/base/RunContext.h"
#include "model/plan/AddedPaths.h"
#include "model/proof/RunResult.h"
#include "model/records/LoadedRecords.h"

// The roots to convert, in the order chosen.
struct TRootList {
  std::vector<std::uint32_t> RootIDs;
  // The display texts of the list of roots, parallel to RootIDs.
  std::vector<std::string> RootTexts;
};

// The trunk of the conversion being written.
struct TTrunkState {
  TAddedPaths AddedPaths;
  // With Settings.RootFolders: the trunk folder of each root, parallel to RootIDs; set by the
  // plan (PlanTrunkPaths).
  std::vector<std::string> RootFolderNames;
  // The trunk folder ("" for its top, else without a last "/") that a move rule sends the
  // files of a folder to, by the folder's ID (a root's own for the files directly in it); set
  // with the rules after loading (ApplyRules). A folder not listed keeps its own path.
  std::unordered_map<std::uint32_t, std::string> MovedFolders;
};

struct TCallbackData : TLoadedRecords, TRootList, TTrunkState, TRunContext, TRunResult {};

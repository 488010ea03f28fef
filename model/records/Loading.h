// The parts of a conversion that the loading reads and fills: the records, the roots they are
// listed below, the run's context, and where the rules send folders. A conversion's whole
// (TCallbackData) gives them; the loading sees no more of it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "model/base/RunContext.h"
#include "model/records/LoadedRecords.h"
#include "model/records/RootList.h"

// The trunk folder ("" for its top, else without a last "/") that a move rule sends the files
// of a folder to, by the folder's ID (a root's own for the files directly in it); set with the
// rules after loading (ApplyRules). A folder not listed keeps its own path.
using TMovedFolders = std::unordered_map<std::uint32_t, std::string>;

struct TLoading {
  TLoadedRecords& Records;
  const TRootList& Roots;
  const TRunContext& Run;
  TMovedFolders& MovedFolders;
};

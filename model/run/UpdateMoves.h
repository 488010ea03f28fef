// Files that the client moved or renamed (or whose folder it renamed) since the conversion an
// update continues: found against the paths the state recorded, planned into the update, and
// said in the log of the revision that makes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/plan/Plan.h"
#include "model/run/TCallbackData.h"

struct TConversionState;

// A move as written: the file's old node path and its new one.
struct TMadeMove {
  std::string From;
  std::string To;
};

// The moves of the converted files, in the state's order, once the update's trunk is restored
// (RestoreTrunk). A file whose new path the trunk holds already (another file's, in any letter
// case: a swap or a chain of renames), or whose old path another converted file meets, is not
// moved: that is said at level 0, and its new revisions go where the trunk puts them.
std::vector<TPlannedMove> FindMoves(TCallbackData& data, const TConversionState& state);

// The log message of a revision that moves files: one line per move, "Moved in Team
// Coherence: a/x.c -> b/x.c", paths inside the trunk.
std::string MovesLogText(const std::vector<TMadeMove>& moves);

// Files that the client moved or renamed (or whose folder it renamed) since the conversion an
// update continues: found against the paths the state recorded, planned into the update, and
// said in the log of the revision that makes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/run/TCallbackData.h"

struct TConversionState;

// One file to move: its node path in the trunk as converted ("trunk/..."), and where the trunk
// puts it now, as planned (the run places it again when it writes the move, which may rename
// it where it meets a folder).
struct TPlannedMove {
  std::uint32_t FileID = 0;
  std::string From;
  std::string To;
  // It has no new check-in, or another file or folder takes its old path in this update: it
  // moves in a revision of its own before anything new is written.
  bool Alone = false;
};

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

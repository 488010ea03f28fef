// The trunk's paths as a conversion plans them before it adds any: the root folders' names,
// the path of every file and folder that the file revisions give (which no rename may take),
// and where different files would meet.
#pragma once

#include "model/plan/TrunkState.h"

// Starts the trunk of a conversion: forgets the paths added before, names each root's folder
// (RootFolderNames, with Settings.RootFolders), reserves in AddedPaths the path of every file
// with revisions and of each folder above it, and says at level 0 each path that different
// files' own nodes meet at (the same name in two roots, names differing only in letter case or
// folded by the code page).
void PlanTrunkPaths(TTrunkParts data);

// The rules (Rules.h) applied to the loaded records, before anything is planned: what they
// leave out goes from the lists into LeftOutRevisions and LeftOutLabels, so that the plan is
// that of a repository that never held it, and where a move sends a folder's files is noted
// in MovedFolders, which the trunk's paths follow (TrunkPaths.h). Every output format thus
// takes the same files to the same places.
#pragma once

#include <cstdint>
#include <string>

#include "model/records/Loading.h"

// The Team Coherence path of the folder that holds a file: the folder's TCPath, or for a root
// (which the client does not list) the path of its folders' parent; where it has none, its
// display text.
std::string TCPathOfFolder(const TLoadedRecords& records, const TRootList& roots,
                           std::uint32_t folderId);

// Applies Run.Rules (none: only forgets what an earlier loading left out). A move's target is
// a path in the trunk as it stands: with Settings.RootFolders too, a moved file goes there and
// not below its root's folder. Says at level 1 what the rules left out.
void ApplyRules(TLoading data);

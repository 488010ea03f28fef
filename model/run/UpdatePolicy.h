// What an update keeps of the conversion it continues, what it refuses, and how it goes on
// from it: the checks before anything is written, the trunk and tag names taken over, and
// what a finished run adds to the state.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "model/run/TCallbackData.h"
#include "model/state/StateRecords.h"

class TConversionPlan;

// The first way in which this run's roots and options differ from the state's; "" for none.
std::string SettingsDifference(const TConversionState& state, const TCallbackData& data);

// The first user or file extension of the converted revisions that this run's mappings give
// otherwise than the conversion did, said with how to go on; "" for none. Users and
// extensions new to this run take the mappings as they are.
std::string MappingDifference(const TConversionState& state, const TCallbackData& data);

// Makes the loaded records an update of `state`: each converted file revision must be there
// as it was, and each user and extension mapped as it was (else the first difference is
// returned and nothing is changed); then they are left out of FileRevisions, the converted
// labels are marked Written (one moved or deleted since is said at level 0: its tag stays),
// and each new file revision dated before the last converted one is said at level 0, once.
// "" when the update can go on.
std::string PrepareUpdate(TCallbackData& data, const TConversionState& state);

// The folder path ("trunk/.../") of a folder's files as the conversion so far has it, through
// the spellings and renames of the folders added; adds nothing.
std::string WrittenFolderPath(const TCallbackData& data, std::uint32_t folderId);

// After the plan's trunk paths are planned: the trunk's paths as the state left them.
void RestoreTrunk(TCallbackData& data, const TConversionState& state);

// Once the update is planned: the labels the state's tags were written for, for the audit;
// where the run starts its CRC check; and, at level 1, a first new check-in that a full run
// would have joined to the last converted revision, which an update cannot reopen.
void PlanFromState(TCallbackData& data, const TConversionState& state, const TConversionPlan& plan);

// Adds what the finished run wrote by `plan` to `state` (a run anew starts from an empty one):
// the settings, revisions, paths, file revisions, labels, the mappings the revisions used and
// what was learned of the client's CRC. `writtenNames` gives the name each tag of the plan
// took in the output, by its number; one not listed took its plan name. Returns whether
// `state` changed: an update that found nothing new leaves it as it was.
bool RecordConversion(TConversionState& state, const TCallbackData& data,
                      const TConversionPlan& plan,
                      const std::map<std::int32_t, std::string>& writtenNames);

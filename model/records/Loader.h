// Fills the record lists below the roots through the client's enumerations.
#pragma once

#include <cstdint>
#include <string>

#include "model/records/Loading.h"
#include "tcclient/TCDirectIntf.h"

// True when all four phases completed; the rules (Run.Rules) are then applied
// (RuleSelection.h). Leaves what it loaded in the lists either way.
bool LoadTCData(TLoading data);

// The enumeration callbacks, one per record kind, taking the client's fields (TCAbi.h); `data`
// is the TLoading.
bool MyVcsEnumFoldersCallback(void* data TC_FOLDER_FIELDS(VARNEL_CALLBACK_PARAMETER));
bool MyVcsEnumFilesCallback(void* data TC_FILE_FIELDS(VARNEL_CALLBACK_PARAMETER));
bool MyVcsEnumRevisionsCallback(void* data TC_REVISION_FIELDS(VARNEL_CALLBACK_PARAMETER));
bool MyVcsEnumLabelsCallback(void* data TC_LABEL_FIELDS(VARNEL_CALLBACK_PARAMETER));

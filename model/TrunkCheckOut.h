// One file revision of a planned group brought into the trunk: the folders of its path added,
// the revision checked out, and each file that the check-out left handed to the writer with
// the path of its folder. Every output format takes its files this way.
#pragma once

#include <functional>
#include <string>

#include "model/CheckOut.h"
#include "model/TrunkPaths.h"

// Takes one product: writes it (its node path from PlaceFileNode(data, dirPath,
// product.NodeName)) and deletes its file; false when the file could not be deleted.
using TProductTaken =
    std::function<bool(const TCheckedOutFile& product, const std::string& dirPath)>;

// The folders are added before the check-out, as they always were, even when it then leaves
// nothing. False, after the level-0 line, when the file is not among the files or the
// check-out failed (TFileCheckOut::Run).
bool CheckOutIntoTrunk(TCallbackData& data, const TTCFileRevisionRecord& revision,
                       TCheckOutRecord& record, TCheckOutArea& area, const TFolderAdded& added,
                       const TProductTaken& take);

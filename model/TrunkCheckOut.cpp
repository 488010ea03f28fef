#include "model/TrunkCheckOut.h"

#include "model/Ordering.h"
#include "model/RunLog.h"

bool CheckOutIntoTrunk(TCallbackData& data, const TTCFileRevisionRecord& revision,
                       TCheckOutRecord& record, TCheckOutArea& area, const TFolderAdded& added,
                       const TProductTaken& take) {
  const TTCFileRecord* file = FindFileByID(data.Files, revision.ParentID);
  if (file == nullptr) {
    LogLine(data, 0,
            kCheckOutContext + std::string("file ID ") + std::to_string(revision.ParentID) +
                " of revision ID " + std::to_string(revision.ID) + " is not among the files");
    return false;
  }
  const std::string dirPath = AddFolderPath(data, file->ParentID, added);

  TFileCheckOut checkOut(data, area);
  if (!checkOut.Run(revision, *file, record)) return false;
  ++data.Counts.FileRevisionsCheckedOut;
  bool allTaken = true;
  for (const TCheckedOutFile& product : checkOut.Products()) {
    LogLineWith(data, 2, [&] { return product.Path; });
    allTaken = take(product, dirPath) && allTaken;
  }
  checkOut.Finish(allTaken);
  return true;
}

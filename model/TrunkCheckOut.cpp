/*
 * Brings one file revision into the trunk: finds its file, adds the folders, checks it out and
 * passes each product to `take`. The outcome goes to data.Check, and Finish learns whether every
 * product's file was deleted.
 */
#include "model/TrunkCheckOut.h"

#include "model/Ordering.h"
#include "model/RunLog.h"

bool CheckOutIntoTrunk(TCallbackData& data, const TTCFileRevisionRecord& revision,
                       TCheckOutRecord& record, TCheckOutArea& area, const TFolderAdded& added,
                       const TProductTaken& take) {
  // Looked up before anything is added, so an unknown file leaves the trunk unchanged.
  const TTCFileRecord* file = FindFileByID(data.Files, revision.ParentID);
  if (file == nullptr) {
    LogLine(data, 0,
            kCheckOutContext + std::string("file ID ") + std::to_string(revision.ParentID) +
                " of revision ID " + std::to_string(revision.ID) + " is not among the files");
    return false;
  }
  const std::string dirPath = AddFolderPath(data, file->ParentID, added);

  TFileCheckOut checkOut(data, area);
  if (!checkOut.Run(revision, *file, record)) {
    data.Check.Note(revision, TRevisionOutcome::CheckOutFailed);
    return false;
  }
  ++data.Counts.FileRevisionsCheckedOut;
  bool allTaken = true;
  bool fileItself = false;
  for (const TCheckedOutFile& product : checkOut.Products()) {
    LogLineWith(data, 2, [&] { return product.Path; });
    if (product.NodeName != file->Name || !data.Check.WantsProducts()) {
      // `take` stands left of && so that it still runs for later products after one deletion has
      // failed.
      allTaken = take(product, dirPath) && allTaken;
      continue;
    }
    fileItself = true;
    TTakenProduct taken;
    // Products are const, so a copy carries the pointer to `taken`, which is valid only during
    // this pass.
    TCheckedOutFile itself = product;
    itself.Taken = &taken;
    allTaken = take(itself, dirPath) && allTaken;
    data.Check.Taken(data, revision, *file, taken);
  }
  if (!fileItself) data.Check.Note(revision, TRevisionOutcome::NoFile);
  checkOut.Finish(allTaken);
  return true;
}

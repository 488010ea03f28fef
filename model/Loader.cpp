/*
 * Loads folders, files, revisions and labels from the client into the lists of one TCallbackData.
 * Each phase starts an enumeration and passes the data's address along; the client hands it back
 * to a callback, which appends one record per item. The phases run in a fixed order, because
 * revisions are asked for file by file from the sorted file list. An abort request arrives while
 * messages are pumped and shows up in Aborted, which the phases and callbacks read at different
 * points.
 */
#include "model/Loader.h"

#include <cstddef>
#include <memory>
#include <string>

#include "model/Ordering.h"
#include "model/RevisionDates.h"
#include "model/RunLog.h"
#include "tcclient/TCDirectIntf.h"

namespace {

// IDs are unsigned and must not pass through NumberText: 4294967295 would come out as -1 there.
std::string IDText(std::uint32_t value) { return std::to_string(value); }

std::string NumberText(std::int32_t value) { return std::to_string(value); }

// Undoes the conversion to void* made by the enumeration calls, so the pointer must be the address
// of a TCallbackData and nothing else.
TCallbackData& Context(void* data) { return *static_cast<TCallbackData*>(data); }

// Aborted may change during this call, so a value read before it can be out of date afterwards.
void PumpMessages(TCallbackData& data) { data.host->ProcessMessages(); }

// The loops run over RootIDs; a root without a text is logged with an empty one instead of reading
// past the end of RootTexts.
std::string RootText(const TCallbackData& data, std::size_t index) {
  return index < data.RootTexts.size() ? data.RootTexts[index] : std::string();
}

// Folders are gathered over all roots and sorted by ID once at the end. If the phase stops early,
// the list stays in delivery order and FindFolderByID must not be used on it.
bool LoadFolders(TCallbackData& data) {
  const std::size_t rootCount = data.RootIDs.size();
  for (std::size_t i = 0; i < rootCount; ++i) {
    const std::uint32_t root = data.RootIDs[i];
    LogLine(data, 1, "Listing folders for " + RootText(data, i) + " (ID=" + IDText(root) + ")");
    const std::int32_t code = VcsEnumFolders(root, MyVcsEnumFoldersCallback, &data, true);
    // A true answer from CheckTCResult ends the phase, and through LoadTCData the whole loading.
    if (CheckTCResult(data, "VcsEnumFolders(): ", code)) return false;
    PumpMessages(data);
    // The count runs on over the roots: 5 folders below the first and 3 below the second are
    // logged as 5, then 8.
    LogLine(data, 1, std::to_string(data.Folders.size()) + " Folders");
    if (data.Aborted) return false;
  }
  SortFolders(data.Folders);
  return true;
}

// Messages are pumped only once, after the sort, so an abort during the file enumerations takes
// effect at the end of this phase.
bool LoadFiles(TCallbackData& data) {
  const std::size_t rootCount = data.RootIDs.size();
  for (std::size_t i = 0; i < rootCount; ++i) {
    const std::uint32_t root = data.RootIDs[i];
    LogLine(data, 1, "Listing files for " + RootText(data, i) + " (ID=" + IDText(root) + ")");
    const std::int32_t code = VcsEnumFiles(root, MyVcsEnumFilesCallback, &data, true);
    if (CheckTCResult(data, "VcsEnumFiles(): ", code)) return false;
    if (data.Files.empty()) {
      LogLine(data, 0, "No files to convert");
      return false;
    }
    LogLine(data, 1, std::to_string(data.Files.size()) + " Files");
  }
  // Besides allowing lookup by ID, the sort puts the entries of a file found through two roots
  // next to each other, which LoadRevisions needs to notice the repeat.
  SortFiles(data.Files);
  PumpMessages(data);
  return !data.Aborted;
}

// An abort reaches the client only through the callbacks' answers; the loop goes on for
// as long as the calls succeed.
bool LoadRevisions(TCallbackData& data) {
  LogLine(data, 1, "Listing revisions...");
  const std::size_t fileCount = data.Files.size();
  for (std::size_t i = 0; i < fileCount; ++i) {
    // The callback appends to the shared list, so this file's revisions are the entries from first
    // up to the new size. If the list held 10 and the file has 3, they are entries 10 to 12.
    const std::size_t first = data.FileRevisions.size();
    const std::int32_t code =
        VcsEnumRevisions(data.Files[i]->ID, MyVcsEnumRevisionsCallback, &data);
    if (CheckTCResult(data, "VcsEnumRevisions(): ", code)) return false;
    // A file that overlapping roots hold twice is said once.
    if (i == 0 || data.Files[i]->ID != data.Files[i - 1]->ID) {
      LogRevisionsDatedBeforePredecessors(data, first, data.FileRevisions.size());
    }
  }
  // This must wait until the loop is done: sorting mixes the files' revisions, and the ranges
  // starting at first would no longer belong to one file.
  SortFileRevisions(data.FileRevisions);
  LogLine(data, 1, std::to_string(data.FileRevisions.size()) + " Revisions");
  // The per-item lines are only built when they will be shown: at level 0 the loader
  // handles hundreds of thousands of items.
  if (LogShows(data, 2)) {
    // These lines follow the sorted order, while the callback's own lines appear in the order of
    // delivery.
    for (const auto& revision : data.FileRevisions) {
      LogLine(data, 2,
              NumberText(revision->Timestamp.ClientValue()) + " " + revision->Name + " " +
                  revision->Author + " " + revision->Comments + " " + IDText(revision->ID) + " " +
                  NumberText(revision->VerCount) + " " + NumberText(revision->PromoCount));
    }
  }
  return true;
}

// Labels are asked for once, not per root, and stay in delivery order; code that needs them by
// time sorts for itself, as TRevisionGrouping does with its label times.
bool LoadLabels(TCallbackData& data) {
  const std::int32_t code = VcsEnumLabels(0, 0, 1, MyVcsEnumLabelsCallback, &data);
  if (CheckTCResult(data, "VcsEnumLabels(): ", code)) return false;
  LogLine(data, 1, std::to_string(data.Labels.size()) + " Labels");
  return true;
}

}  // namespace

// The && chain stops at the first phase that answers false. The lists are only appended to, never
// cleared here, so they should be empty at the start, or old records would be counted and
// processed again.
bool LoadTCData(TCallbackData& data) {
  return LoadFolders(data) && LoadFiles(data) && LoadRevisions(data) && LoadLabels(data);
}

// Neither pumps messages nor looks at Aborted; LoadFolders does both after each root.
bool MyVcsEnumFoldersCallback(void* data, const std::string& Name, const std::string& TCPath,
                              const std::string& LocalFolder, std::uint32_t ID,
                              std::uint32_t ParentID, std::int32_t FolderCount,
                              std::int32_t FileCount) {
  TCallbackData& context = Context(data);
  auto record = std::make_unique<TTCFolderRecord>();
  record->Name = Name;
  record->TCPath = TCPath;
  record->LocalFolder = LocalFolder;
  record->ID = ID;
  record->ParentID = ParentID;
  record->FolderCount = FolderCount;
  record->FileCount = FileCount;
  context.Folders.push_back(std::move(record));

  if (LogShows(context, 2)) {
    const std::string p = "MyVcsEnumFoldersCallback(): ";
    LogLine(context, 2, p + "Name: " + Name);
    LogLine(context, 2, p + "TCPath: " + TCPath);
    LogLine(context, 2, p + "LocalFolder: " + LocalFolder);
    LogLine(context, 2, p + "ID: " + IDText(ID));
    LogLine(context, 2, p + "ParentID: " + IDText(ParentID));
    LogLine(context, 2, p + "FolderCount: " + NumberText(FolderCount));
    LogLine(context, 2, p + "FileCount: " + NumberText(FileCount));
  }
  return true;
}

bool MyVcsEnumFilesCallback(void* data, const std::string& Name, const std::string& LocalPath,
                            const std::string& LockedBy, std::uint32_t ID, std::uint32_t ParentID,
                            std::uint32_t AncestorID, std::int32_t Modified, std::int32_t Timestamp,
                            std::int32_t CompressedSize, std::int32_t RevisionCount,
                            std::int32_t ShareCount, std::int32_t Status, bool IsVirtual,
                            bool Frozen) {
  TCallbackData& context = Context(data);
  auto record = std::make_unique<TTCFileRecord>();
  record->Name = Name;
  record->LocalPath = LocalPath;
  record->LockedBy = LockedBy;
  record->ID = ID;
  record->ParentID = ParentID;
  record->AncestorID = AncestorID;
  record->Modified = Modified;
  // The record keeps the time as a TPackedTime, while the log line below shows the client's plain
  // number.
  record->Timestamp = TPackedTime(Timestamp);
  record->CompressedSize = CompressedSize;
  record->RevisionCount = RevisionCount;
  record->ShareCount = ShareCount;
  record->Status = Status;
  record->IsVirtual = IsVirtual;
  record->Frozen = Frozen;
  context.Files.push_back(std::move(record));

  if (LogShows(context, 2)) {
    const std::string p = "MyVcsEnumFilesCallback(): ";
    LogLine(context, 2, p + "Name: " + Name);
    LogLine(context, 2, p + "LocalPath: " + LocalPath);
    LogLine(context, 2, p + "LockedBy: " + LockedBy);
    LogLine(context, 2, p + "ID: " + IDText(ID));
    LogLine(context, 2, p + "ParentID: " + IDText(ParentID));
    LogLine(context, 2, p + "AncestorID: " + IDText(AncestorID));
    LogLine(context, 2, p + "Modified: " + NumberText(Modified));
    LogLine(context, 2, p + "Timestamp: " + NumberText(Timestamp));
    LogLine(context, 2, p + "CompressedSize: " + NumberText(CompressedSize));
    LogLine(context, 2, p + "RevisionCount: " + NumberText(RevisionCount));
    LogLine(context, 2, p + "ShareCount: " + NumberText(ShareCount));
    LogLine(context, 2, p + "Status: " + NumberText(Status));
    LogLine(context, 2, p + "IsVirtual: " + BooleanText(IsVirtual));
    LogLine(context, 2, p + "Frozen: " + BooleanText(Frozen));
  }
  return true;
}

bool MyVcsEnumRevisionsCallback(void* data, const std::string& Name, const std::string& Author,
                                const std::string& Comments, const std::string& LockedBy,
                                std::uint32_t ID, std::uint32_t ParentID, std::int32_t Modified,
                                std::int32_t Timestamp, std::int32_t CompressedSize,
                                std::int32_t OriginalSize, std::int32_t CRC, std::int32_t VerCount,
                                std::int32_t PromoCount) {
  TCallbackData& context = Context(data);
  // Fixed before the pump: an abort requested there is answered by the next callback.
  const bool goOn = !context.Aborted;

  auto record = std::make_unique<TTCFileRevisionRecord>();
  record->Name = Name;
  record->Author = Author;
  record->Comments = Comments;
  record->LockedBy = LockedBy;
  record->ID = ID;
  // This is the ID of the file the revision belongs to; TRevisionGrouping uses it to keep two
  // revisions of one file apart.
  record->ParentID = ParentID;
  record->Modified = Modified;
  record->Timestamp = TPackedTime(Timestamp);
  record->CompressedSize = CompressedSize;
  record->OriginalSize = OriginalSize;
  record->CRC = CRC;
  record->VerCount = VerCount;
  record->PromoCount = PromoCount;
  // The record is stored even when the answer will be false. If an abort comes in while the fifth
  // revision pumps, the fifth call still answers true; a sixth call stores its record too and then
  // answers false.
  context.FileRevisions.push_back(std::move(record));

  PumpMessages(context);

  if (LogShows(context, 2)) {
    const std::string p = "MyVcsEnumRevisionsCallback(): ";
    LogLine(context, 2, p + "Name: " + Name);
    LogLine(context, 2, p + "Author: " + Author);
    LogLine(context, 2, p + "Comments: " + Comments);
    LogLine(context, 2, p + "LockedBy: " + LockedBy);
    LogLine(context, 2, p + "ID: " + IDText(ID));
    LogLine(context, 2, p + "ParentID: " + IDText(ParentID));
    LogLine(context, 2, p + "Modified: " + NumberText(Modified));
    LogLine(context, 2, p + "Timestamp: " + NumberText(Timestamp));
    LogLine(context, 2, p + "CompressedSize: " + NumberText(CompressedSize));
    LogLine(context, 2, p + "OriginalSize: " + NumberText(OriginalSize));
    LogLine(context, 2, p + "CRC: " + NumberText(CRC));
    LogLine(context, 2, p + "VerCount: " + NumberText(VerCount));
    LogLine(context, 2, p + "PromoCount: " + NumberText(PromoCount));
  }
  return goOn;
}

bool MyVcsEnumLabelsCallback(void* data, std::int32_t LabelType, const std::string& Name,
                             const std::string& Comments, std::uint32_t ID,
                             std::int32_t Timestamp) {
  TCallbackData& context = Context(data);
  // Fixed before the pump: an abort requested there is answered by the next callback.
  const bool goOn = !context.Aborted;
  // Here the pump comes before the record is stored, so message handling does not yet see this
  // label in the list, unlike in the revisions callback.
  PumpMessages(context);

  auto record = std::make_unique<TTCLabelRecord>();
  record->LabelType = LabelType;
  record->Name = Name;
  record->Comments = Comments;
  record->ID = ID;
  record->Timestamp = TPackedTime(Timestamp);
  record->Written = false;
  context.Labels.push_back(std::move(record));

  if (LogShows(context, 2)) {
    // These texts are what users of the log know, misspelling and borrowed prefix included.
    LogLine(context, 2, "MyVcsEnumLabelsCallback(): LalbelType: " + NumberText(LabelType));
    const std::string p = "MyVcsEnumRevisionsCallback(): ";
    LogLine(context, 2, p + "Name: " + Name);
    LogLine(context, 2, p + "Comments: " + Comments);
    LogLine(context, 2, p + "ID: " + IDText(ID));
    LogLine(context, 2, p + "Timestamp: " + NumberText(Timestamp));
  }
  return goOn;
}

// Checking one file revision out through the client into the run's private folder, and
// telling which files that check-out produced.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/run/CheckOutWire.h"
#include "model/run/TCallbackData.h"

namespace platform {
class PrivateFolder;
class Worker;
}  // namespace platform
struct TTCCheckOutInfo;
struct TTakenProduct;

class CheckOutInfoHolder;

// The client's check-out record, kept for the check-outs of one Subversion revision. The
// client binding owns it; this handle lets the dump writers, which do not see the binding,
// hold one.
class TCheckOutRecord {
 public:
  TCheckOutRecord();
  ~TCheckOutRecord();
  TCheckOutRecord(const TCheckOutRecord&) = delete;
  TCheckOutRecord& operator=(const TCheckOutRecord&) = delete;
  TTCCheckOutInfo& Info();

 private:
  std::unique_ptr<CheckOutInfoHolder> owner_;
};

// True when `entryName` begins with `fileName`'s part before its last "." (the whole name
// when it has none), ignoring case: the entries the check-out of that file may leave.
bool MatchesCheckOutName(const std::string& fileName, const std::string& entryName);
// True when `entryName` is `fileName` itself, ignoring case (the platform's case mapping).
bool IsCheckedOutFileItself(const std::string& fileName, const std::string& entryName);

// One file that a check-out left in the private folder.
struct TCheckedOutFile {
  std::string Path;      // full path in the private folder
  std::string NodeName;  // the name its node gets: the repository's spelling for the file itself
  // Of the file itself, when the run checks or audits contents: what the writer tells of it
  // as it takes it (ContentCheck.h): the path written, the size, and the CRC-32 summed while
  // the bytes are copied. Null otherwise.
  TTakenProduct* Taken = nullptr;
};

// Where the check-outs of one dump go: a private folder in TempDir. When something in it
// cannot be deleted, even after retrying for a while, the check-outs go on in a fresh folder
// beside it, so that nothing left can be taken for the next check-out's product. Every folder
// is removed when the area goes, and one that cannot be is named at level 0. Also counts the
// check-outs that left no file of their name.
class TCheckOutArea {
 public:
  // `context` begins the level-0 lines of a failed check-out: the output format's step that
  // checks out. Throws platform::FileError.
  explicit TCheckOutArea(const TRunContext& data, std::string context = "");
  // An area beside `main` (a folder of another session's check-outs): its lines begin as
  // main's, and main counts its check-outs that left no file.
  TCheckOutArea(const TRunContext& data, TCheckOutArea& main);
  ~TCheckOutArea();
  TCheckOutArea(const TCheckOutArea&) = delete;
  TCheckOutArea& operator=(const TCheckOutArea&) = delete;

  platform::PrivateFolder& Folder() { return *folders_.back(); }
  // Empties the current folder, or moves on to a fresh one (logged at level 0).
  void Empty();
  // From now on taken products are deleted on a thread of the area's own, while the run goes
  // on with a check-out into another area; the next check-out here waits for them (Settle).
  void DeleteBeside();
  // Deletes a product that the run has taken, at once or beside the run. False, after the
  // level-2 line, when it could not be deleted at once.
  bool DeleteProduct(const std::string& path);
  // Waits for the deletions beside the run. One that failed is said as one at once is, and
  // the folder is emptied, as after a check-out whose products were not all taken.
  void Settle();
  void NoteMissingProduct() { ++counter_->missingProducts_; }
  int MissingProducts() const { return counter_->missingProducts_; }
  const std::string& Context() const { return counter_->context_; }

 private:
  const TRunContext& data_;
  TCheckOutArea* counter_ = this;
  std::string context_;
  std::vector<std::unique_ptr<platform::PrivateFolder>> folders_;
  int missingProducts_ = 0;
  // Said and emptied by Settle. Only the deleter's thread adds to it, and only between its
  // jobs being queued and waited for.
  std::vector<std::string> notDeleted_;
  std::unique_ptr<platform::Worker> deleter_;  // last: its thread ends before the rest goes

  // Waits for the deleter and says what it could not delete; true when there was any.
  bool SayNotDeleted();
  void EmptyFolder();
};

// The area of a run that checks out (one with file revisions), made before its output is
// opened, so that a run that cannot check out leaves an existing output as it was. False,
// after the level-0 line, when it cannot be made.
bool PrepareCheckOutArea(TCallbackData& data, std::optional<TCheckOutArea>& area,
                         const std::string& context);
// After a walk: false, with a level-0 count line, when check-outs left no file of their name.
bool CheckOutsLeftTheirFiles(const TRunContext& data, const std::optional<TCheckOutArea>& area);

// True when `folder` and `revisionName` fit the client's check-out record.
bool CheckOutTextsFit(const std::string& folder, const std::string& revisionName);
// One call of the client's check-out as `request` asks, and what it left in the request's
// folder; nothing is logged (the run says what it means when it takes the answer, in plan
// order). None when the texts do not fit the record.
std::optional<TCheckOutAnswer> CheckOutQuietly(const TCheckOutRequest& request,
                                               TCheckOutRecord& record);

// One check-out. Whatever it leaves in the private folder and nobody took away is removed
// when the object goes, so that nothing of one check-out is taken for the product of the next.
class TFileCheckOut {
 public:
  TFileCheckOut(TCallbackData& data, TCheckOutArea& area);
  ~TFileCheckOut();
  TFileCheckOut(const TFileCheckOut&) = delete;
  TFileCheckOut& operator=(const TFileCheckOut&) = delete;

  // Checks `revision` of `file` out with `record`. False, after logging the reason at
  // level 0, when the names do not fit the record or the client failed or delivered
  // another revision. A check-out that leaves no file of the checked-out name is logged at
  // level 0 and counted in the area, and gives true: the rest is still written.
  bool Run(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
           TCheckOutRecord& record);
  // The same for a check-out done already into the area's folder (by another session, or
  // ahead of its turn), as `answer` tells it: the same lines, the same products.
  bool Run(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
           const TCheckOutAnswer& answer);
  // The files the check-out produced, in name order; the caller takes each away.
  const std::vector<TCheckedOutFile>& Products() const { return products_; }
  // Ends the check-out once the products are written: when `allTaken` is false, or the
  // folder holds anything else, it is emptied now (TCheckOutArea::Empty).
  void Finish(bool allTaken);

 private:
  // What the check-out's answer means, said in the log; `coinfo` is the record of a check-out
  // done here, null for one done elsewhere.
  bool Take(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
            const TCheckOutAnswer& answer, const TTCCheckOutInfo* coinfo);

  TCallbackData& data_;
  TCheckOutArea& area_;
  std::vector<TCheckedOutFile> products_;
  bool othersLeft_ = false;
  bool finished_ = false;
};

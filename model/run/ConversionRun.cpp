#include "model/run/ConversionRun.h"

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/base/RunLog.h"
#include "model/forms/StoredForms.h"
#include "model/plan/Plan.h"
#include "model/plan/TrunkPaths.h"
#include "model/proof/ContentCheck.h"
#include "model/records/Ordering.h"
#include "model/run/CheckOut.h"
#include "model/run/CheckOutPool.h"
#include "model/run/ConversionState.h"
#include "model/run/Planning.h"
#include "model/run/RunOutput.h"
#include "model/run/UpdateMoves.h"
#include "platform/Files.h"

namespace {

class TConversionRun {
 public:
  TConversionRun(TCallbackData& data, TOutputWriter& writer, const TConversionPlan& plan,
                 TCheckOutArea* area, TCheckOutPool* pool, TStoredForms& forms)
      : data_(data), writer_(writer), plan_(plan), area_(area), pool_(pool), forms_(forms) {
    // With one session, a check-out goes to one folder while the products taken from the
    // other are deleted beside it: deleting is the dearest call of a small check-out.
    if (area_ != nullptr && pool_ == nullptr) {
      spare_.emplace(data, *area_);
      area_->DeleteBeside();
      spare_->DeleteBeside();
    }
  }

  // The planned revisions in steps: the tags that come before a group, then the group. An
  // abort, seen at the message pump after a group, ends the output after that whole revision.
  // False when a group could not be completed.
  bool Walk() {
    const bool walked = WalkRevisions();
    // What could not be deleted is said before the run concludes.
    if (area_ != nullptr) area_->Settle();
    if (spare_) spare_->Settle();
    return walked;
  }

  // Counts the revisions and tags whose bytes have reached the output.
  void CountWritten() { written_.Settle(writer_.Written(), data_.Counts); }

  // The name each tag took in the output, by its number.
  const std::map<std::int32_t, std::string>& TagNames() const { return tagNames_; }

 private:
  bool WalkRevisions() {
    data_.host->SetProgressMaximum(static_cast<std::int32_t>(data_.FileRevisions.size()) - 1);
    const std::vector<TPlannedRevision>& planned = plan_.Revisions();
    std::size_t next = 0;
    if (plan_.MoveRevision().Number != 0) MoveRevision(plan_.MoveRevision());
    while (!data_.Aborted && next < planned.size()) {
      std::size_t group = next;
      while (group < planned.size() && planned[group].IsTag()) ++group;
      if (group == planned.size()) break;
      // Kept revisions take little time; reporting them would spoil the rate shown.
      if (!writer_.Comparing()) data_.host->SetProgressPosition(planned[group].First);
      Tags(next, group);
      if (!Group(planned[group])) return false;
      next = group + 1;
      data_.host->ProcessMessages();
    }
    // The tags of the labels that the groups have not reached follow the last one.
    if (data_.Aborted) return true;
    Tags(next, planned.size());
    writer_.End();
    return true;
  }

  // The area of the next check-out done here: the two take turns when there are two.
  TCheckOutArea& HereArea() {
    if (!spare_) return *area_;
    spareNext_ = !spareNext_;
    return spareNext_ ? *spare_ : *area_;
  }

  // After a revision or tag has been written (or compared).
  void Done(bool tag) {
    if (writer_.Comparing()) return;
    written_.Add(writer_.Position(), tag);
    CountWritten();
  }

  void Tags(std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      const TPlannedRevision& tag = plan_.Revisions()[i];
      TTCLabelRecord& label = *tag.Label;
      writer_.Reach(tag.Number);
      const std::string name = writer_.TagName(tag);
      if (name != label.Name && !writer_.Comparing()) {
        LogLine(data_, 0, "Renamed tag \"" + label.Name + "\" to \"" + name + "\"");
      }
      writer_.Tag(tag, name);
      tagNames_[tag.Number] = name;
      Done(true);
      label.Written = true;
    }
  }

  // The moves that no group makes, before anything new. The log names the moves, so their
  // places are taken first; the folders they need follow the revision's record.
  void MoveRevision(const TPlannedMoveRevision& revision) {
    writer_.Reach(revision.Number);
    std::vector<std::string> folders;
    const std::vector<TMadeMove> made = PlaceMoves(
        revision.Moves, [&](const std::string& nodePath) { folders.push_back(nodePath); });
    writer_.BeginMoveRevision(revision.Number, revision.Time, MovesLogText(made));
    for (const std::string& nodePath : folders) writer_.Folder(nodePath);
    WriteMoves(made, revision.Number);
    writer_.EndMoveRevision();
    Done(false);
  }

  // Takes the new place of each moved file, its folders added through `added`, and forgets the
  // old paths; the moves made. One whose place the trunk holds by now (two files moved onto
  // one path) is not made.
  std::vector<TMadeMove> PlaceMoves(const std::vector<TPlannedMove>& moves,
                                    const TFolderAdded& added) {
    std::vector<TMadeMove> made;
    for (const TPlannedMove& move : moves) {
      const TTCFileRecord* file = FindFileByID(data_.Files, move.FileID);
      if (file == nullptr) continue;
      const std::string dirPath = AddFolderPath(data_, file->ParentID, added);
      const TFileNodePlace place = FindFileNodePlace(data_, dirPath, file->Name);
      if (!place.Added) {
        LogLine(data_, 0,
                "File ID " + std::to_string(move.FileID) + " moved from \"" + move.From +
                    "\" to \"" + place.Path +
                    "\", where the trunk holds another file by now; it is not moved there");
        continue;
      }
      made.push_back({move.From, PlaceFileNode(data_, dirPath, file->Name).Path});
    }
    std::vector<std::string> gone;
    for (const TMadeMove& move : made) gone.push_back(move.From);
    data_.AddedPaths.Remove(gone);
    // The places kept hold positions among the paths added, which the removal moved.
    if (!gone.empty()) ownPlaces_.clear();
    return made;
  }

  void WriteMoves(const std::vector<TMadeMove>& made, std::int32_t number) {
    for (const TMadeMove& move : made) {
      LogLine(data_, 1,
              "Moving " + std::string(TrunkRelative(move.From)) + " to " +
                  std::string(TrunkRelative(move.To)) + " in revision " + std::to_string(number) +
                  ", as moved in Team Coherence since the last conversion");
      writer_.Move(move.From, move.To, number - 1);
    }
  }

  bool Group(const TPlannedRevision& group) {
    writer_.Reach(group.Number);
    writer_.BeginRevision(group);
    if (!group.Moves.empty()) {
      WriteMoves(
          PlaceMoves(group.Moves, [&](const std::string& nodePath) { writer_.Folder(nodePath); }),
          group.Number);
    }
    TCheckOutRecord record;
    for (int position = group.First; position <= group.Last; ++position) {
      if (!FileRevision(position, record)) {
        writer_.RevisionFailed(group);
        return false;
      }
    }
    writer_.EndRevision(group);
    Done(false);
    return true;
  }

  // One file revision brought into the trunk: the folders of its path added (before the
  // check-out, even when it then leaves nothing), the revision checked out, and each file that
  // the check-out left written. False, after the level-0 line, when the file is not among the
  // files or the check-out failed.
  bool FileRevision(int position, TCheckOutRecord& record) {
    const TTCFileRevisionRecord& revision =
        *data_.FileRevisions[static_cast<std::size_t>(position)];
    const TTCFileRecord* file = FindFileByID(data_.Files, revision.ParentID);
    if (file == nullptr) {
      LogLine(data_, 0,
              area_->Context() + "file ID " + std::to_string(revision.ParentID) +
                  " of revision ID " + std::to_string(revision.ID) + " is not among the files");
      return false;
    }
    const std::string& dirPath = FolderPath(file->ParentID);
    if (writer_.TakeKept(revision, *file, dirPath)) return true;

    // What is compared with a continued output is checked out only as it is asked for.
    std::optional<TReadyCheckOut> ready;
    if (pool_ != nullptr) ready = pool_->Take(position, !writer_.Comparing());
    const bool taken = CheckOutAndTake(revision, file, dirPath, record, ready ? &*ready : nullptr);
    if (ready) pool_->Return(std::move(ready->Area));
    return taken;
  }

  // The check-out of one file revision, here or (`ready`) done ahead, and its products taken.
  bool CheckOutAndTake(const TTCFileRevisionRecord& revision, const TTCFileRecord* file,
                       const std::string& dirPath, TCheckOutRecord& record,
                       const TReadyCheckOut* ready) {
    TCheckOutArea& area = ready ? *ready->Area : HereArea();
    TFileCheckOut checkOut(data_, area);
    const bool ran = ready ? checkOut.Run(revision, *file, ready->Answer)
                           : checkOut.Run(revision, *file, record);
    if (!ran) {
      data_.Check.Note(revision, TRevisionOutcome::CheckOutFailed);
      return false;
    }
    ++data_.Counts.FileRevisionsCheckedOut;
    bool allTaken = true;
    bool fileItself = false;
    for (const TCheckedOutFile& product : checkOut.Products()) {
      LogLineWith(data_, 2, [&] { return product.Path; });
      if (product.NodeName != file->Name || !data_.Check.WantsProducts()) {
        allTaken = Take(revision, *file, product, dirPath, area, nullptr) && allTaken;
        continue;
      }
      fileItself = true;
      TTakenProduct taken;
      allTaken = Take(revision, *file, product, dirPath, area, &taken) && allTaken;
      data_.Check.Taken(data_, revision, *file, taken);
    }
    if (!fileItself) data_.Check.Note(revision, TRevisionOutcome::NoFile);
    checkOut.Finish(allTaken);
    return true;
  }

  // The path of a folder's files, its folders added through the writer where the trunk lacks
  // them. Once added, a folder's path stays as it is: it is worked out once per folder, not per
  // revision. A chain cut short is said again at each of its files: the run goes on past it,
  // and each file that it puts at the trunk's top is named by it.
  const std::string& FolderPath(std::uint32_t folderId) {
    if (const auto known = folderPaths_.find(folderId); known != folderPaths_.end()) {
      return known->second;
    }
    std::string path = AddFolderPath(
        data_, folderId, [&](const std::string& nodePath) { writer_.Folder(nodePath); });
    if (!FolderChainOf(data_, folderId).Cut.empty()) {
      uncut_ = std::move(path);
      return uncut_;
    }
    return folderPaths_.emplace(folderId, std::move(path)).first->second;
  }

  // Where a product goes (PlaceFileNode). The file itself, once its node is in the trunk, is
  // changed there at every later revision: its place is kept by the file's ID rather than
  // looked up again by its folded path.
  TFileNodePlace Place(const TTCFileRecord& file, const std::string& nodeName,
                       const std::string& dirPath) {
    if (nodeName != file.Name) return PlaceFileNode(data_, dirPath, nodeName);
    // Overlapping roots can give one file two folders.
    if (const auto known = ownPlaces_.find(file.ID);
        known != ownPlaces_.end() && known->second.first == dirPath) {
      return known->second.second;
    }
    TFileNodePlace place = PlaceFileNode(data_, dirPath, nodeName);
    ownPlaces_.insert_or_assign(file.ID,
                                std::pair(dirPath, FindFileNodePlace(data_, dirPath, nodeName)));
    return place;
  }

  // Writes one product at its place and deletes its file; false when it could not be deleted.
  // `taken`, unless null, learns the path written, the size and the CRC-32 of the bytes copied.
  bool Take(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
            const TCheckedOutFile& product, const std::string& dirPath, TCheckOutArea& area,
            TTakenProduct* taken) {
    const TFileNodePlace place = Place(file, product.NodeName, dirPath);
    {
      platform::InputFile content(product.Path);
      const std::uint64_t size = content.Size();
      // What a continued output keeps was counted by the run that wrote it.
      if (!writer_.Comparing()) data_.Counts.ContentBytes += size;
      TCrc32* const crc = taken ? &taken->Crc : nullptr;
      TStoredFile stored;
      if (forms_.Active()) {
        forms_.Store(std::string(TrunkRelative(place.Path)), content, size, crc, stored);
      }
      std::string path = writer_.File({.Revision = revision,
                                       .File = file,
                                       .ProductPath = product.Path,
                                       .NodeName = product.NodeName,
                                       .Place = place,
                                       .Content = stored.Content ? *stored.Content : content,
                                       .Size = forms_.Active() ? stored.Form.StoredSize : size,
                                       .Crc = forms_.Active() ? stored.Crc : crc,
                                       .Stored = forms_.Active() ? &stored.Form : nullptr});
      if (taken != nullptr) {
        taken->OutputPath = std::move(path);
        taken->Size = size;
        if (forms_.Active()) {
          taken->StoredSize = stored.Form.StoredSize;
          taken->As = stored.Form.As;
          taken->LfsOid = std::move(stored.Form.LfsOid);
        }
      }
    }
    return area.DeleteProduct(product.Path);
  }

  TCallbackData& data_;
  TOutputWriter& writer_;
  const TConversionPlan& plan_;
  TCheckOutArea* area_;
  TCheckOutPool* pool_;                 // null with one session
  std::optional<TCheckOutArea> spare_;  // beside area_, with one session
  bool spareNext_ = true;
  TStoredForms& forms_;
  TWrittenCount written_;
  std::map<std::int32_t, std::string> tagNames_;
  std::unordered_map<std::uint32_t, std::string> folderPaths_;  // by folder ID
  std::string uncut_;  // the path of the last folder whose chain was cut
  // By file ID: the folder's path and the place there.
  std::unordered_map<std::uint32_t, std::pair<std::string, TFileNodePlace>> ownPlaces_;
};

// The positions of the file revisions in the order the walk takes them.
std::vector<int> PlannedOrder(const TConversionPlan& plan) {
  std::vector<int> order;
  for (const TPlannedRevision& planned : plan.Revisions()) {
    for (int position = planned.First; position <= planned.Last; ++position) {
      order.push_back(position);
    }
  }
  return order;
}

// How every run ends a walk that ran its course (`walked` false: one that could not): true
// when it did, every check-out left its file and agreed with the client. Only such a run, not
// aborted, adds to `state` (may be null) what it wrote, and sets data.StateChanged; an update
// adds to the state it started from, a run anew replaces it.
bool Conclude(TCallbackData& data, bool walked, const std::optional<TCheckOutArea>& area,
              const TConversionPlan& plan, TConversionState* state,
              const std::map<std::int32_t, std::string>& tagNames) {
  const bool finished = walked && CheckOutsLeftTheirFiles(data, area);
  // A run whose check-outs disagreed with the client is no finished one to continue from.
  const bool checked = data.Check.Finish(data);
  if (finished && checked && !data.Aborted && state != nullptr) {
    const bool anew = !data.Settings.Update;
    if (anew) *state = TConversionState();
    data.StateChanged = RecordConversion(*state, data, plan, tagNames) || anew;
  }
  return finished && checked;
}

}  // namespace

bool RunConversion(TCallbackData& data, TOutputWriter& writer, TConversionState* state) {
  data.Counts = TRunCounts();
  const TConversionState* continued = data.Settings.Update ? state : nullptr;
  const TConversionPlan plan = PlanConversion(data, continued);
  if (continued != nullptr && plan.Count() == 0) LogLine(data, 1, kNothingNewText);
  if (!writer.Prepare()) return false;

  // Check-outs go to a folder of our own, so that nothing else in the temporary directory is
  // read into the output or deleted. It is made before the output is opened: a run that cannot
  // check out must leave an existing output as it was.
  std::optional<TCheckOutArea> area;
  if (!PrepareCheckOutArea(data, area, writer.CheckOutContext())) return false;
  // Without file revisions there is no trunk to tag and nothing to walk, unless an update
  // finds new labels.
  const bool walks = !data.FileRevisions.empty() || continued != nullptr;
  // Further sessions check out ahead, in workers of their own, before the output is opened.
  std::optional<TCheckOutPool> pool;
  if (area && data.Settings.Jobs > 1 && !data.WorkerCommand.empty()) {
    pool.emplace(data, *area, PlannedOrder(plan), data.Settings.Jobs - 1);
  }
  std::optional<TConversionRun> run;
  const auto settle = [&] {
    if (run) run->CountWritten();
    if (!writer.HoldsFolders()) data.Counts.FoldersLeftOut = CountFoldersWithoutFiles(data);
  };
  std::optional<TStoredForms> forms;
  try {
    forms.emplace(data.Settings, data.TempDir, data.Rules);
  } catch (const TRulesError& e) {
    LogLine(data, 0, e.what());
    return false;
  }
  if (continued != nullptr) {
    for (const std::string& path : continued->LfsBySize) forms->KeepInLfs(path);
  }
  try {
    // The output is created before anything is checked out.
    writer.Begin(plan, walks, continued);
    bool walked = true;
    if (walks) {
      walked =
          run.emplace(data, writer, plan, area ? &*area : nullptr, pool ? &*pool : nullptr, *forms)
              .Walk();
    } else {
      writer.End();
    }
    writer.Close();
    settle();
    data.LfsBySize = forms->LfsBySize();
    return Conclude(data, walked, area, plan, state,
                    run ? run->TagNames() : std::map<std::int32_t, std::string>());
  } catch (const platform::FileError& e) {
    // A write that failed (a full disk, a reader gone away), the output that cannot be made,
    // or a checked-out file that could not be read whole.
    settle();
    LogLine(data, 0, e.what());
    return false;
  } catch (const std::exception& e) {
    const std::optional<std::string> line = writer.FailureLine(e);
    if (!line) throw;
    settle();
    LogLine(data, 0, *line);
    return false;
  }
}

/*
 * Holds each check-out against the size and CRC the client reported, and records for the audit
 * where the planned file revisions and labels went. Plan opens the audit's entries, keyed by the
 * addresses of the records, which must therefore outlive the check and stay in place. Taken, Kept,
 * Planned and Note fill those entries in and pass over a revision that has none. Whether the
 * client's CRC can be compared at all is learned from the first check-outs, with differences held
 * back meanwhile, so the mismatch count is complete only after Finish.
 */
#include "model/proof/ContentCheck.h"

#include "model/base/RunLog.h"
#include "model/plan/Plan.h"
#include "model/plan/TrunkPaths.h"
#include "model/records/Ordering.h"

namespace {

std::string RevisionText(TTrunkView data, const TTCFileRevisionRecord& revision,
                         const TTCFileRecord& file) {
  return TCPathOfFile(data.Records, data.Roots, file) + " revision " + revision.Name + " (ID " +
         std::to_string(revision.ID) + ")";
}

}  // namespace

// Fills digits from the right and stops once no bits are left, so the preset zeros stay as
// padding: 0x1F puts F at index 9 and 1 at index 8, giving "0x0000001F". Eight digits hold all 32
// bits, so the "0x" is never overwritten.
std::string CrcText(std::uint32_t crc) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x00000000";
  for (std::size_t i = text.size(); crc != 0; crc >>= 4) text[--i] = kDigits[crc & 0xF];
  return text;
}

const char* RevisionOutcomeText(TRevisionOutcome outcome) {
  switch (outcome) {
    case TRevisionOutcome::NotReached:
      return "not reached";
    case TRevisionOutcome::Written:
      return "written";
    case TRevisionOutcome::WrittenRenamed:
      return "written under another name";
    case TRevisionOutcome::NoFile:
      return "no file produced";
    case TRevisionOutcome::SizeMismatch:
      return "size mismatch";
    case TRevisionOutcome::CrcMismatch:
      return "CRC mismatch";
    case TRevisionOutcome::CheckOutFailed:
      return "check-out failed";
    case TRevisionOutcome::Planned:
      return "planned";
  }
  // Reached only by a value outside the enumeration. Without a default label, a compiler can warn
  // when a new outcome has no text.
  return "";
}

std::string TCPathOfFile(const TLoadedRecords& records, const TRootList& roots,
                         const TTCFileRecord& file) {
  std::string folderPath;
  if (const TTCFolderRecord* folder = FindFolderByID(records.Folders, file.ParentID)) {
    folderPath = folder->TCPath;
  } else {
    // A root is not among the folders the client lists below it: its display text stands in.
    for (std::size_t i = 0; i < roots.RootIDs.size() && i < roots.RootTexts.size(); ++i) {
      // Texts pair with IDs by position; the loop's double bound keeps a shorter text list from
      // being read past its end.
      if (roots.RootIDs[i] == file.ParentID) folderPath = roots.RootTexts[i];
    }
  }
  if (folderPath.empty()) return file.Name;
  // A path may already end in a slash: "$/" gives "$/main.c", while "$/Shop" gives
  // "$/Shop/main.c".
  return folderPath + (folderPath.ends_with('/') ? "" : "/") + file.Name;
}

// Only this method creates entries in results_, so it has to run before any check-out is reported;
// otherwise the audit drops that report.
void TContentCheck::Plan(const TLoadedRecords& records, const TConversionPlan& plan) {
  if (!audit_) return;
  results_.reserve(records.FileRevisions.size());
  for (const TPlannedRevision& planned : plan.Revisions()) {
    if (planned.IsTag()) {
      tags_[planned.Label] = {planned.TagName, planned.Number, planned.CopyFrom};
      continue;
    }
    // Last is included: First 3 and Last 5 give three file revisions the same holder.
    for (int i = planned.First; i <= planned.Last; ++i) {
      results_[records.FileRevisions[static_cast<std::size_t>(i)].get()].Holder = planned.Number;
    }
  }
}

// Marks the stored copy, not the caller's tag, and replaces a tag already held for the label.
void TContentCheck::PlanEarlier(const TTCLabelRecord& label, const TPlannedTag& tag) {
  if (!audit_) return;
  TPlannedTag& earlier = tags_[&label] = tag;
  earlier.Earlier = true;
}

TClientCrc TContentCheck::LearnedCrc() const {
  switch (crc_) {
    case TCrcCheck::On:
      return TClientCrc::Crc32;
    case TCrcCheck::Off:
      return TClientCrc::Other;
    case TCrcCheck::Undecided:
      break;
  }
  return TClientCrc::Unknown;
}

// Unknown changes nothing, so sampling starts as usual. A decided value must be set before the
// first Taken, which would otherwise begin a sample.
void TContentCheck::StartFrom(TClientCrc learned) {
  if (learned == TClientCrc::Crc32) crc_ = TCrcCheck::On;
  if (learned == TClientCrc::Other) crc_ = TCrcCheck::Off;
}

// Looks up without inserting: null tells the callers that there is nothing to record, either
// because no audit runs or because the revision was not planned.
TRevisionResult* TContentCheck::Result(const TTCFileRevisionRecord& revision) {
  if (!audit_) return nullptr;
  const auto found = results_.find(&revision);
  return found == results_.end() ? nullptr : &found->second;
}

const TRevisionResult* TContentCheck::ResultOf(const TTCFileRevisionRecord& revision) const {
  const auto found = results_.find(&revision);
  return found == results_.end() ? nullptr : &found->second;
}

const TPlannedTag* TContentCheck::TagOf(const TTCLabelRecord& label) const {
  const auto found = tags_.find(&label);
  return found == tags_.end() ? nullptr : &found->second;
}

void TContentCheck::Note(const TTCFileRevisionRecord& revision, TRevisionOutcome outcome) {
  if (TRevisionResult* result = Result(revision)) result->Outcome = outcome;
}

void TContentCheck::Planned(const TTCFileRevisionRecord& revision, const std::string& outputPath) {
  TRevisionResult* result = Result(revision);
  if (result == nullptr) return;
  result->OutputPath = outputPath;
  result->Outcome = TRevisionOutcome::Planned;
}

// Nothing is measured here, so the revision does not count among the verified check-outs either.
void TContentCheck::Kept(const TTCFileRevisionRecord& revision, const std::string& outputPath) {
  TRevisionResult* result = Result(revision);
  if (result == nullptr) return;
  result->OutputPath = outputPath;
  result->CheckedOut = true;
  result->Size = static_cast<std::uint32_t>(revision.OriginalSize);
  result->Crc = static_cast<std::uint32_t>(revision.CRC);
  result->Outcome = TRevisionOutcome::Written;
}

// Fills the audit entry first and verifies afterwards, because a mismatch then overwrites the
// outcome set here. The size is compared before the CRC: a check-out of the wrong size is reported
// once and never enters the CRC sample.
void TContentCheck::Taken(TTrunkView data, const TTCFileRevisionRecord& revision,
                          const TTCFileRecord& file, const TTakenProduct& taken) {
  const std::uint32_t crc = taken.Crc.Value();
  if (TRevisionResult* result = Result(revision)) {
    result->OutputPath = taken.OutputPath;
    result->CheckedOut = true;
    result->Size = taken.Size;
    result->Crc = crc;
    result->As = taken.As;
    result->StoredSize = taken.StoredSize;
    result->LfsOid = taken.LfsOid;
    // Renamed where a file met a folder or letter case was folded onto an earlier path.
    auto [planned, isNew] = plannedPaths_.try_emplace(file.ID);
    if (isNew) {
      // Worked out once per file, since its revisions share the planned path. TrunkRelative
      // returns a view into the temporary string, which lives until the end of this statement; the
      // assignment copies it in time.
      planned->second = TrunkRelative(PlannedFolderPath(data, file.ParentID) + file.Name);
    }
    const bool renamed = TrunkRelative(taken.OutputPath) != planned->second;
    result->Outcome = renamed ? TRevisionOutcome::WrittenRenamed : TRevisionOutcome::Written;
  }
  if (!verify_) return;
  ++checked_;
  const auto reportedSize = static_cast<std::uint32_t>(revision.OriginalSize);
  if (taken.Size != reportedSize) {
    Mismatch(data.Run, revision,
             "The check-out of " + RevisionText(data, revision, file) + " holds " +
                 std::to_string(taken.Size) + " bytes where the client reports " +
                 std::to_string(reportedSize),
             TRevisionOutcome::SizeMismatch);
    return;
  }
  if (crc_ == TCrcCheck::Off) return;
  const auto reportedCrc = static_cast<std::uint32_t>(revision.CRC);
  const bool match = crc == reportedCrc;
  // While undecided, one match proves the CRC comparable, and a difference proves nothing yet. If
  // four check-outs differ and the fifth matches, the four held lines are logged and counted; if
  // all five differ, they are dropped and CRC checking ends.
  if (crc_ == TCrcCheck::Undecided) {
    ++sampled_;
    if (match) {
      // The client's CRC is a CRC-32 after all: what was held back differs indeed.
      crc_ = TCrcCheck::On;
      for (const THeldBack& held : heldBack_) {
        Mismatch(data.Run, *held.Revision, held.Line, TRevisionOutcome::CrcMismatch);
      }
      heldBack_.clear();
      return;
    }
  }
  if (match) return;
  const std::string line = "The check-out of " + RevisionText(data, revision, file) +
                           " has the CRC-32 " + CrcText(crc) + " where the client reports " +
                           CrcText(reportedCrc);
  if (crc_ == TCrcCheck::On) {
    Mismatch(data.Run, revision, line, TRevisionOutcome::CrcMismatch);
    return;
  }
  // The outcome stays as written until the difference is confirmed, here by a later match or at
  // the end by Finish.
  heldBack_.push_back({&revision, line});
  if (sampled_ < kCrcSample) return;
  // Dropped differences never reach mismatches_, so they do not make Finish fail.
  crc_ = TCrcCheck::Off;
  heldBack_.clear();
  LogLine(data.Run, 0,
          "The client's CRC is not a CRC-32 of the content: it differs for each of the first " +
              std::to_string(kCrcSample) +
              " check-outs, whose sizes agree; only sizes are checked from now on");
}

// The one place where a difference is counted, so the log lines, the total and the audit outcome
// agree.
void TContentCheck::Mismatch(const TRunContext& data, const TTCFileRevisionRecord& revision,
                             const std::string& line, TRevisionOutcome outcome) {
  LogLine(data, 0, line);
  ++mismatches_;
  if (TRevisionResult* result = Result(revision)) result->Outcome = outcome;
}

// With three differences held and no match, all three are logged and the result is false. The list
// is cleared so that another call would not count them twice.
bool TContentCheck::Finish(const TRunContext& data) {
  // Too few check-outs to tell another kind of sum from damage: each difference counts.
  for (const THeldBack& held : heldBack_) {
    Mismatch(data, *held.Revision, held.Line, TRevisionOutcome::CrcMismatch);
  }
  heldBack_.clear();
  if (mismatches_ == 0) return true;
  LogLine(data, 0,
          std::to_string(mismatches_) +
              " file revisions were checked out with another size or CRC than the client "
              "reports for them");
  return false;
}

// Call it after Finish, which may still add held-back differences to the count.
std::string TContentCheck::ChecksText() const {
  if (!verify_) return "";
  return std::string("verified ") + std::to_string(checked_) + " check-outs against the client's " +
         (crc_ == TCrcCheck::Off ? "sizes (its CRC is not a CRC-32)" : "sizes and CRC-32s") + ", " +
         std::to_string(mismatches_) + " differed";
}

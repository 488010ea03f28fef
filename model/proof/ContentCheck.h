// What a run learns of each check-out's content: held against the size and CRC that the
// client reported for the revision (--verify), and, for the audit (--audit), where every file
// revision and label of the plan went. Every output format reports to it the same way, through
// the check-out step (TrunkCheckOut.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/forms/StoredForms.h"
#include "model/plan/TrunkState.h"
#include "model/records/LoadedRecords.h"
#include "model/records/Records.h"
#include "model/records/RootList.h"
#include "model/sums/Crc32.h"

class TConversionPlan;
struct TRunContext;

// What a writer tells of the file itself of a check-out while it takes it: the path it wrote
// it to, its size, and the CRC-32 of the bytes as they were copied (one pass).
struct TTakenProduct {
  std::string OutputPath;
  std::uint64_t Size = 0;
  TCrc32 Crc;
  // What the output holds for it, when an option chose a form (StoredForms.h).
  TStoredAs As = TStoredAs::AsItIs;
  std::uint64_t StoredSize = 0;
  std::string LfsOid;
};

enum class TRevisionOutcome : std::uint8_t {
  NotReached,
  Written,
  WrittenRenamed,  // under another name than the file's own (a collision, a case fold)
  NoFile,          // the check-out left no file of that name
  SizeMismatch,
  CrcMismatch,
  CheckOutFailed,
  Planned,  // a dry run's: planned, checked out by none
};
const char* RevisionOutcomeText(TRevisionOutcome outcome);

// "0x0A1B2C3D": a CRC as the log and the audit show it ("0x" keeps a spreadsheet from reading
// the digits as a number).
std::string CrcText(std::uint32_t crc);

// "$/Shop/src/main.c": the Team Coherence path of a file, by its folder's TCPath (of a file
// directly in a root, by the root's display text).
std::string TCPathOfFile(const TLoadedRecords& records, const TRootList& roots,
                         const TTCFileRecord& file);

struct TRevisionResult {
  std::string OutputPath;
  std::int32_t Holder = 0;  // the planned revision or mark that holds it
  bool CheckedOut = false;  // Size and Crc are the content's
  std::uint64_t Size = 0;
  std::uint32_t Crc = 0;
  TRevisionOutcome Outcome = TRevisionOutcome::NotReached;
  TStoredAs As = TStoredAs::AsItIs;
  std::uint64_t StoredSize = 0;  // with CheckedOut, when an option chose a form
  std::string LfsOid;
};

struct TPlannedTag {
  std::string TagName;
  std::int32_t Number = 0;
  std::int32_t CopyFrom = 0;  // 0 when not known
  // Written by the conversion that an update continues, not by this run.
  bool Earlier = false;
};

class TContentCheck {
 public:
  // How many check-outs whose size agrees decide whether the client's CRC is a CRC-32 of the
  // content: when none of them matches, it is taken for another kind of sum.
  static constexpr int kCrcSample = 5;

  TContentCheck() = default;
  TContentCheck(bool verify, bool audit) : verify_(verify), audit_(audit) {}

  bool Auditing() const { return audit_; }
  // Writers sum what they copy only when someone reads it.
  bool WantsProducts() const { return verify_ || audit_; }

  // Where each file revision and label of the plan is to go.
  void Plan(const TLoadedRecords& records, const TConversionPlan& plan);
  // A label whose tag the continued conversion wrote: its tag, for the audit.
  void PlanEarlier(const TTCLabelRecord& label, const TPlannedTag& tag);

  // What a run learned of the client's CRC, and where an update starts from what the
  // conversion it continues learned: once decided, no check-outs are sampled again.
  TClientCrc LearnedCrc() const;
  void StartFrom(TClientCrc learned);

  // The file itself of a check-out, as the writer took it: with --verify its size and CRC-32
  // are held against the client's, and a difference is a level-0 line.
  void Taken(TTrunkView data, const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
             const TTakenProduct& taken);
  // A check-out that failed, or left no file of its name.
  void Note(const TTCFileRevisionRecord& revision, TRevisionOutcome outcome);
  // A dry run: the revision planned at `outputPath`, nothing checked out.
  void Planned(const TTCFileRevisionRecord& revision, const std::string& outputPath);
  // Continuing a dump: a kept text proven to be the revision (its figures are the client's).
  void Kept(const TTCFileRevisionRecord& revision, const std::string& outputPath);

  // The walk has ended: CRC differences held back while the sample was being taken are said,
  // then a count line. False when any check-out disagreed with the client.
  bool Finish(const TRunContext& data);
  // For the closing summary: which checks ran, on how many check-outs; "" without --verify.
  std::string ChecksText() const;

  // What became of a file revision; null when it was not planned or nothing is audited.
  const TRevisionResult* ResultOf(const TTCFileRevisionRecord& revision) const;
  // The tag planned for a label; null when none was.
  const TPlannedTag* TagOf(const TTCLabelRecord& label) const;

 private:
  enum class TCrcCheck { Undecided, On, Off };
  struct THeldBack {
    const TTCFileRevisionRecord* Revision;
    std::string Line;
  };

  void Mismatch(const TRunContext& data, const TTCFileRevisionRecord& revision,
                const std::string& line, TRevisionOutcome outcome);
  TRevisionResult* Result(const TTCFileRevisionRecord& revision);

  bool verify_ = false;
  bool audit_ = false;
  TCrcCheck crc_ = TCrcCheck::Undecided;
  int sampled_ = 0;
  std::vector<THeldBack> heldBack_;
  std::int64_t checked_ = 0;
  int mismatches_ = 0;
  std::unordered_map<const TTCFileRevisionRecord*, TRevisionResult> results_;
  // Each file's planned path below the trunk, by file ID: what a taken path is held against.
  std::unordered_map<std::uint32_t, std::string> plannedPaths_;
  std::unordered_map<const TTCLabelRecord*, TPlannedTag> tags_;
};

// What an output format implements: the records of its own format, in the order that the one
// conversion run (ConversionRun.h) calls for them. The run owns the plan, the check-outs, the
// abort, progress and message pump, the taking of each check-out's product and the conclusion;
// a writer writes and logs its records and nothing else.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "model/plan/Plan.h"
#include "model/plan/TrunkPaths.h"

namespace platform {
class InputFile;
}
class TCrc32;
struct TConversionState;
struct TStoredForm;

// One file that a check-out left, to be written at its planned place.
struct TFileToWrite {
  const TTCFileRevisionRecord& Revision;
  const TTCFileRecord& File;
  // Where the check-out left it, and the name its node gets.
  const std::string& ProductPath;
  const std::string& NodeName;
  // Where the trunk puts it (PlaceFileNode, decided by the run).
  const TFileNodePlace& Place;
  // The content, open at its start, of `Size` bytes: the writer copies exactly that.
  platform::InputFile& Content;
  std::uint64_t Size = 0;
  // Sums the bytes as they are copied, unless null: the content check reads nothing twice.
  TCrc32* Crc = nullptr;
  // The form the run chose for it (StoredForms.h), when an option chooses one: Content then
  // holds that form, but for an LFS pointer, whose text the form holds itself (Size bytes).
  const TStoredForm* Stored = nullptr;
};

class TOutputWriter {
 public:
  virtual ~TOutputWriter() = default;

  // The texts the run's own lines name this format by.
  // What a failed check-out's level-0 lines begin with.
  virtual const char* CheckOutContext() const = 0;

  // Before the check-out area is made, nothing written yet: false after a level-0 line when
  // the output cannot be taken up (a dump that cannot be continued).
  virtual bool Prepare() { return true; }
  // Creates the output and writes what opens it, for the walk over `plan`. `walks`: file
  // revisions follow (an empty history that is no update has none). `continued`: the
  // conversion an update appends to.
  virtual void Begin(const TConversionPlan& plan, bool walks,
                     const TConversionState* continued) = 0;
  // Called before each planned revision (group or tag) is written.
  virtual void Reach(std::int32_t number) { (void)number; }
  // While the output is compared with what it already holds rather than written: the run then
  // counts nothing and shows no progress.
  virtual bool Comparing() const { return false; }

  // A group's revision: its opening records, then (the run) its files, then its end.
  virtual void BeginRevision(const TPlannedRevision& group) = 0;
  virtual void EndRevision(const TPlannedRevision& group) { (void)group; }
  // A file revision of the group could not be taken (a failed check-out): the group ends here.
  virtual void RevisionFailed(const TPlannedRevision& group) { (void)group; }
  // A folder that the trunk does not hold yet, outermost first, before the files in it.
  virtual void Folder(const std::string& nodePath) { (void)nodePath; }
  // True when the output holds this file revision already, proven without a check-out (the
  // kept part of a continued dump): the run checks nothing out for it.
  virtual bool TakeKept(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                        const std::string& dirPath) {
    (void)revision, (void)file, (void)dirPath;
    return false;
  }
  // Writes one file; returns the path the output holds it at (as the audit names it).
  virtual std::string File(const TFileToWrite& file) = 0;

  // An update's revision of its own for files moved in the client without a new check-in:
  // no author, dated `time`, with the log `log`; its folders and moves follow, then its end.
  virtual void BeginMoveRevision(std::int32_t number, TPackedTime time, const std::string& log) = 0;
  virtual void EndMoveRevision() {}
  // The file at node path `from` moved to `to` (a group's moves come before its files), its
  // history kept: `fromNumber` is the revision whose `from` it takes. The folders of `to` are
  // there; the trunk holds nothing at `to` yet.
  virtual void Move(const std::string& from, const std::string& to, std::int32_t fromNumber) = 0;

  // The name the output gives the tag of `tag` (its plan name, or one the format requires).
  virtual std::string TagName(const TPlannedRevision& tag) { return tag.TagName; }
  virtual void Tag(const TPlannedRevision& tag, const std::string& name) = 0;

  // The walk ran its course, unaborted: what closes the output.
  virtual void End() = 0;
  // Writes out what is buffered and closes; throws on a lost byte.
  virtual void Close() = 0;
  // Bytes written so far, buffered ones included, and how many have reached the output.
  virtual std::uint64_t Position() const = 0;
  virtual std::uint64_t Written() const = 0;
  // Whether the format holds folders; one that does not counts those left empty.
  virtual bool HoldsFolders() const { return true; }

  // The level-0 line of a failure of this writer's own kind; none for one it does not know,
  // which goes on. platform::FileError (a lost byte, an unreadable check-out) the run says
  // itself.
  virtual std::optional<std::string> FailureLine(const std::exception& e) {
    (void)e;
    return std::nullopt;
  }
};

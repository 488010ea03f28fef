#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/CheckOut.h"
#include "model/ConversionState.h"
#include "model/Plan.h"
#include "model/RunLog.h"
#include "model/RunOutput.h"
#include "platform/Files.h"
#include "svndump/DumpReader.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/KeptComparison.h"
#include "svndump/Revisions.h"

namespace {

// The dump file. Continued, it is opened (and locked) first to find what it keeps, and stays
// as it is while the kept revisions are compared; it is cut and written on only after that.
class TDumpOutput {
 public:
  TDumpOutput(TCallbackData& data, const std::string& path) : data_(data), path_(path) {}

  // Continuing: opens the file and finds what it keeps. False after the level-0 line.
  bool Prepare() {
    if (!data_.Settings.Resume || platform::KindOfPath(path_) == platform::PathKind::None) {
      return true;
    }
    try {
      file_ = std::make_unique<platform::OutputFile>(path_, platform::OutputFile::Continue{});
      TContinuedFileBytes bytes(*file_);
      kept_ = ReadDumpForResume(bytes);
    } catch (const DumpReadError& e) {
      LogLine(data_, 0,
              "Cannot continue " + path_ + ": it is not a dump that this program began (" +
                  e.what() + "); the file is left as it was");
      return false;
    } catch (const platform::FileError& e) {
      LogLine(data_, 0, e.what());
      return false;
    }
    return true;
  }

  // The stream, made at the first call: anew, or continuing the prepared file. Either begins
  // with the format record, which a continued dump compares like the rest.
  TDumpStream& Stream() {
    if (!stream_) {
      if (file_) {
        stream_.emplace(std::move(file_), kept_.KeepBytes);
      } else {
        stream_.emplace(OpenRunOutput(data_, path_));
      }
      WriteFormatRecord(*stream_);
    }
    return *stream_;
  }
  bool Comparing() { return Stream().Kept() != nullptr; }
  // True when `revision` is the first one after the kept ones: the comparison ends there.
  bool StartsWriting(std::int32_t revision) {
    if (!Comparing() || revision != kept_.Revisions) return false;
    Stream().StartWriting("begins revision " + std::to_string(revision));
    return true;
  }
  // A walk that ends while comparing has met a revision that the file holds and this run
  // does not write.
  void EndComparing() {
    if (!Comparing()) return;
    Stream().Kept()->ExpectEnd("ends");
    throw DumpDifference("at byte " + std::to_string(kept_.KeepBytes) +
                         ", the file holds revision " + std::to_string(kept_.Revisions) +
                         " where this run ends");
  }
  // Bytes written so far, and how many have reached the file.
  std::uint64_t Position() { return Stream().Position(); }
  std::uint64_t Written() const { return stream_ ? stream_->Written() : 0; }
  void Close() {
    if (stream_) stream_->Close();
  }
  const std::string& Path() const { return path_; }

 private:
  TCallbackData& data_;
  std::string path_;
  std::unique_ptr<platform::OutputFile> file_;
  TKeptDump kept_;
  std::optional<TDumpStream> stream_;
};

// The walk over the file-revision groups, with the labels placed between them. Continuing a
// dump, the same walk runs over the kept revisions, compared instead of written, so that the
// writer's state (paths added, renames, tag names, labels placed) comes out as the first run
// left it, and the first difference from what this run writes ends the run.
class TDumpWalk {
 public:
  TDumpWalk(TDumpOutput& output, TCallbackData& data, const TConversionPlan& plan,
            TCheckOutArea& checkOutArea, bool appending)
      : output_(output), data_(data), plan_(plan), folder_(checkOutArea), appending_(appending) {}

  bool Run() {
    // Appended to a repository, the dump has no revision 0 of its own.
    if (!appending_ && !Revision(0, -1, 0)) return false;
    const int count = static_cast<int>(data_.FileRevisions.size());
    data_.host->SetProgressMaximum(count - 1);

    const std::vector<TPlannedRevision>& planned = plan_.Revisions();
    std::size_t next = 0;
    while (!data_.Aborted && next < planned.size()) {
      // One step: the tags that come before a group, then the group.
      std::size_t group = next;
      while (group < planned.size() && planned[group].IsTag()) ++group;
      if (group == planned.size()) break;
      // Kept revisions take little time; reporting them would spoil the rate shown.
      if (!output_.Comparing()) data_.host->SetProgressPosition(planned[group].First);
      if (!WriteTags(next, group)) return false;
      if (!Revision(planned[group].First, planned[group].Last, planned[group].Number)) {
        return false;
      }
      revision_ = planned[group].Number;
      next = group + 1;
      data_.host->ProcessMessages();
    }
    // An aborted dump ends with its last complete revision; otherwise the tags of the labels
    // that the groups have not reached follow the last one.
    if (!data_.Aborted && !WriteTags(next, planned.size())) return false;
    if (!data_.Aborted) output_.EndComparing();
    return true;
  }

  // Counts the revisions and tags whose bytes have reached the file: a write that fails (a
  // full disk) loses what the buffer held.
  void CountWritten() { written_.Settle(output_.Written(), data_.Counts); }

 private:
  // Before `revision` is written: where a continued dump's comparison ends, said once.
  void Begin(std::int32_t revision) {
    if (!output_.StartsWriting(revision)) return;
    LogLine(data_, 1,
            "Continuing after revision " + std::to_string(revision - 1) + " of " +
                std::to_string(plan_.Count()));
  }

  // After a revision (`tag` or not; revision 0 is neither) has been written or compared.
  void Done(std::int32_t revision, bool tag) {
    if (revision == 0 || output_.Comparing()) return;
    written_.Add(output_.Position(), tag);
    CountWritten();
  }

  // Writes the revision of FileRevisions[first..last], or compares it when the dump keeps it.
  bool Revision(int first, int last, std::int32_t revision) {
    Begin(revision);
    if (!WriteSubversionRevisionRecord(output_.Stream(), data_, first, last, revision, folder_)) {
      if (output_.Comparing()) {
        LogLine(data_, 0,
                "Cannot continue " + output_.Path() + ": a file revision of its revision " +
                    std::to_string(revision) +
                    " could not be checked out to compare it; the file is left as it was");
        return false;
      }
      // Revision 0 has no file revisions, so only a group can fail.
      return revision == 0;
    }
    Done(revision, false);
    return true;
  }

  // Writes the tags planned[first..end), or compares those that the dump keeps.
  bool WriteTags(std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      const TPlannedRevision& tag = plan_.Revisions()[i];
      TTCLabelRecord& label = *tag.Label;
      revision_ = tag.Number;
      Begin(revision_);
      if (tag.TagName != label.Name && !output_.Comparing()) {
        LogLine(data_, 0, "Renamed tag \"" + label.Name + "\" to \"" + tag.TagName + "\"");
      }
      if (!WriteSubversionTagRecord(output_.Stream(), data_, label, tag.TagName, revision_,
                                    tag.CopyFrom)) {
        return false;
      }
      Done(revision_, true);
      label.Written = true;
    }
    return true;
  }

  TDumpOutput& output_;
  TCallbackData& data_;
  const TConversionPlan& plan_;
  TCheckOutArea& folder_;
  const bool appending_;
  std::int32_t revision_ = 0;
  TWrittenCount written_;
};

}  // namespace

bool WriteSubversionDump(TCallbackData& data, const std::string& fileName,
                         TConversionState* state) {
  data.TrunkDirWritten = false;
  data.TagsDirWritten = false;
  data.Counts = TRunCounts();
  const TConversionState* continued = data.Settings.Update ? state : nullptr;
  const TConversionPlan plan = PlanConversion(data, continued);
  if (continued != nullptr && plan.Count() == 0) LogLine(data, 1, kNothingNewText);

  TDumpOutput output(data, fileName);
  if (!output.Prepare()) return false;

  // Check-outs go to a folder of our own, so that nothing else in the temporary directory
  // is read into the dump or deleted. It is made before the output is opened: a run that
  // cannot check out must leave an existing output file as it was.
  std::optional<TCheckOutArea> checkOutArea;
  if (!PrepareCheckOutArea(data, checkOutArea)) return false;
  std::optional<TDumpWalk> walk;
  try {
    // A dump written anew is created before anything is checked out, as it always was.
    output.Stream();
    // Without file revisions there is no trunk to tag and no time for revision 0.
    bool walked = true;
    if (data.FileRevisions.empty() && continued == nullptr) {
      output.EndComparing();
    } else {
      walked = walk.emplace(output, data, plan, *checkOutArea, continued != nullptr).Run();
    }
    output.Close();
    if (walk) walk->CountWritten();
    return ConcludeConversion(data, walked, checkOutArea, plan, state, {});
  } catch (const DumpDifference& e) {
    LogLine(data, 0,
            "Cannot continue " + fileName +
                ": it is not what the chosen roots and options give now: " + e.what() +
                "; the file is left as it was");
    return false;
  } catch (const DumpWriteError& e) {
    if (walk) walk->CountWritten();
    LogLine(data, 0, e.what());
    return false;
  } catch (const platform::FileError& e) {
    // The output that cannot be made, or a checked-out file that could not be read whole.
    if (walk) walk->CountWritten();
    LogLine(data, 0, e.what());
    return false;
  }
}

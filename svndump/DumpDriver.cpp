#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "model/CheckOut.h"
#include "model/Plan.h"
#include "model/RunLog.h"
#include "platform/Files.h"
#include "svndump/DumpReader.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/Revisions.h"

namespace {

// The dump file, opened at its first write: a continued dump stays untouched until its kept
// revisions have been checked against the plan.
class TDumpOutput {
 public:
  TDumpOutput(const std::string& path, std::uint64_t keepBytes)
      : path_(path), keepBytes_(keepBytes) {}

  TDumpStream& Stream() {
    if (!stream_) {
      if (keepBytes_ == 0) {
        stream_.emplace(path_);
        WriteFormatRecord(*stream_);
      } else {
        stream_.emplace(path_, keepBytes_);
      }
    }
    return *stream_;
  }
  void Close() {
    if (stream_) stream_->Close();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::uint64_t keepBytes_;
  std::optional<TDumpStream> stream_;
};

// The walk over the file-revision groups, with the labels placed between them. Continuing a
// dump, the same walk runs over the kept revisions without writing or checking out, so that
// the tag names, the labels written and the position come out as the first run left them.
class TDumpWalk {
 public:
  TDumpWalk(TDumpOutput& output, TCallbackData& data, const TConversionPlan& plan,
            TCheckOutArea& checkOutArea, const TKeptDump& kept)
      : output_(output), data_(data), plan_(plan), folder_(checkOutArea), kept_(kept) {}

  bool Run() {
    if (!Revision(0, -1, 0)) return false;
    const int count = static_cast<int>(data_.FileRevisions.size());
    data_.host->SetProgressMaximum(count - 1);

    const std::vector<TPlannedRevision>& planned = plan_.Revisions();
    std::size_t next = 0;
    while (!data_.Aborted && next < planned.size()) {
      // One step: the tags that come before a group, then the group.
      std::size_t group = next;
      while (group < planned.size() && planned[group].IsTag()) ++group;
      if (group == planned.size()) break;
      // Kept revisions take no time; reporting them would spoil the rate shown.
      if (!Kept(planned[next].Number)) data_.host->SetProgressPosition(planned[group].First);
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
    if (!data_.Aborted && revision_ < kept_.KeptRevisions()) {
      // The file holds more revisions than the repository now gives.
      return Refuse(revision_ + 1);
    }
    return true;
  }

 private:
  bool Kept(std::int32_t revision) const { return revision < kept_.KeptRevisions(); }

  // Checks a kept revision's properties against the plan's; false after the level-0 line.
  bool Matches(std::int32_t revision, const TSVNPropertyRecord& planned) {
    std::string block;
    planned.GetPropsText(block);
    if (block == kept_.RevisionProps[static_cast<std::size_t>(revision)]) return true;
    return Refuse(revision);
  }

  bool Refuse(std::int32_t revision) {
    LogLine(data_, 0,
            "Cannot continue " + output_.Path() + ": its revision " + std::to_string(revision) +
                " is not the one the chosen roots give now (the repository changed, or other "
                "roots were chosen); the file is left as it was");
    return false;
  }

  // Said once, at the first revision written after the kept ones.
  void ContinueAt(std::int32_t revision) {
    if (continued_ || kept_.KeptRevisions() == 0 || revision != kept_.KeptRevisions()) return;
    continued_ = true;
    LogLine(data_, 1,
            "Continuing after revision " + std::to_string(revision - 1) + " of " +
                std::to_string(plan_.Count()));
  }

  // Writes the revision of FileRevisions[first..last], or checks it when the dump keeps it.
  bool Revision(int first, int last, std::int32_t revision) {
    if (Kept(revision)) return Matches(revision, RevisionProperties(data_, first, last));
    ContinueAt(revision);
    if (!WriteSubversionRevisionRecord(output_.Stream(), data_, first, last, revision, folder_)) {
      // Revision 0 has no file revisions, so only a group can fail.
      return revision == 0;
    }
    if (revision > 0) ++data_.Counts.Revisions;
    return true;
  }

  // Writes the tags planned[first..end), or checks those that the dump keeps.
  bool WriteTags(std::size_t first, std::size_t end) {
    for (std::size_t i = first; i < end; ++i) {
      const TPlannedRevision& tag = plan_.Revisions()[i];
      TTCLabelRecord& label = *tag.Label;
      revision_ = tag.Number;
      if (Kept(revision_)) {
        if (!Matches(revision_, TagProperties(label))) return false;
        label.Written = true;
        continue;
      }
      ContinueAt(revision_);
      if (tag.TagName != label.Name) {
        LogLine(data_, 0, "Renamed tag \"" + label.Name + "\" to \"" + tag.TagName + "\"");
      }
      if (!WriteSubversionTagRecord(output_.Stream(), data_, label, tag.TagName, revision_)) {
        return false;
      }
      ++data_.Counts.Tags;
      label.Written = true;
    }
    return true;
  }

  TDumpOutput& output_;
  TCallbackData& data_;
  const TConversionPlan& plan_;
  TCheckOutArea& folder_;
  const TKeptDump& kept_;
  std::int32_t revision_ = 0;
  bool continued_ = false;
};

// What the writer holds after the kept revisions, taken from the nodes they added.
void RestoreAddedPaths(TCallbackData& data, const TKeptDump& kept) {
  const std::string tagsPrefix = std::string(svnnode::kTags) + "/";
  for (const TKeptNode& node : kept.AddedNodes) {
    if (node.Path == svnnode::kTrunk) {
      data.TrunkDirWritten = true;
    } else if (node.Path == svnnode::kTags) {
      data.TagsDirWritten = true;
    } else if (node.Path.rfind(tagsPrefix, 0) == 0) {
      // Tag copies are not paths of the trunk; their names come back through the walk.
    } else if (node.Kind == svnnode::kDir) {
      data.AddedPaths.Add(node.Path + "/");
    } else {
      data.AddedPaths.Add(node.Path);
    }
  }
}

}  // namespace

bool WriteSubversionDump(TCallbackData& data, const std::string& fileName) {
  data.TrunkDirWritten = false;
  data.TagsDirWritten = false;
  data.Counts = TRunCounts();
  const TConversionPlan plan = PlanConversion(data);

  TKeptDump kept;
  if (data.Settings.Resume && !data.FileRevisions.empty()) {
    try {
      kept = ReadDumpForResume(fileName);
    } catch (const DumpReadError& e) {
      LogLine(data, 0,
              "Cannot continue " + fileName + ": it is not a dump that this program began (" +
                  e.what() + "); the file is left as it was");
      return false;
    } catch (const platform::FileError& e) {
      LogLine(data, 0, e.what());
      return false;
    }
    RestoreAddedPaths(data, kept);
  }

  // Check-outs go to a folder of our own, so that nothing else in the temporary directory
  // is read into the dump or deleted. It is made before the output is opened: a run that
  // cannot check out must leave an existing output file as it was.
  std::optional<TCheckOutArea> checkOutArea;
  if (!data.FileRevisions.empty()) {
    try {
      checkOutArea.emplace(data);
    } catch (const platform::FileError& e) {
      LogLine(data, 0, e.what());
      return false;
    }
  }
  TDumpOutput output(fileName, kept.KeepBytes);
  // A dump written anew is created before anything is checked out, as it always was.
  if (kept.KeepBytes == 0) output.Stream();
  try {
    // Without file revisions there is no trunk to tag and no time for revision 0.
    const bool walked =
        data.FileRevisions.empty() || TDumpWalk(output, data, plan, *checkOutArea, kept).Run();
    output.Close();
    if (walked && checkOutArea && checkOutArea->MissingProducts() > 0) {
      LogLine(data, 0,
              std::to_string(checkOutArea->MissingProducts()) +
                  " file revisions were checked out without leaving their file");
      return false;
    }
    return walked;
  } catch (const DumpWriteError& e) {
    LogLine(data, 0, e.what());
    return false;
  } catch (const platform::FileError& e) {
    // A checked-out file that could not be read whole.
    LogLine(data, 0, e.what());
    return false;
  }
}

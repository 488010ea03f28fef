#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fastimport/FastImport.h"
#include "fastimport/StreamText.h"
#include "model/CheckOut.h"
#include "model/ContentCheck.h"
#include "model/ConversionState.h"
#include "model/Mappings.h"
#include "model/Ordering.h"
#include "model/Plan.h"
#include "model/RevisionText.h"
#include "model/RunLog.h"
#include "model/RunOutput.h"
#include "model/TrunkCheckOut.h"
#include "model/TrunkPaths.h"
#include "platform/BufferedOutput.h"
#include "platform/Files.h"

namespace {

// Writes the commands of the stream in plan order.
class TStreamWalk {
 public:
  TStreamWalk(platform::BufferedOutput& out, TCallbackData& data, const TConversionPlan& plan,
              TCheckOutArea& area, const TConversionState* continued)
      : out_(out),
        data_(data),
        plan_(plan),
        area_(area),
        tagger_(TaggerIdentity()),
        continued_(continued) {
    if (continued_ == nullptr) return;
    for (const std::string& name : StateTagNames(*continued_, true)) tagNames_.Hold(name);
    // The branch that the repository holds goes on from the last commit converted.
    if (continued_->LastGroup > 0) parent_ = continued_->LastGroup;
  }

  // The name each tag took, by its number.
  const std::map<std::int32_t, std::string>& WrittenNames() const { return writtenNames_; }

  // False when a commit could not be completed; an abort ends with the last complete one.
  bool Run() {
    data_.host->SetProgressMaximum(static_cast<std::int32_t>(data_.FileRevisions.size()) - 1);
    for (const TPlannedRevision& planned : plan_.Revisions()) {
      // An abort ends the stream after its last complete commit, as a dump ends after its
      // last complete revision, and without "done".
      if (data_.Aborted) return true;
      if (planned.IsTag()) {
        WriteTag(planned);
        continue;
      }
      data_.host->SetProgressPosition(planned.First);
      if (!WriteCommit(planned)) return false;
      data_.host->ProcessMessages();
    }
    if (data_.Aborted) return true;
    out_.Write("done\n");
    return true;
  }

  // Counts the commits and tags whose bytes have reached the output.
  void CountWritten() { written_.Settle(out_.Written(), data_.Counts); }

 private:
  void WriteData(const std::string& bytes) {
    out_.Write("data " + std::to_string(bytes.size()) + "\n");
    out_.Write(bytes);
    out_.Write("\n");
  }

  void Done(bool tag) {
    written_.Add(out_.Position(), tag);
    CountWritten();
  }

  bool WriteCommit(const TPlannedRevision& group) {
    LogLineWith(data_, 1, [&] {
      return "Writing commit :" + std::to_string(group.Number) + " from TC Revisionindizes " +
             std::to_string(group.First) + "-" + std::to_string(group.Last);
    });
    const TTCFileRevisionRecord& head = *data_.FileRevisions[static_cast<std::size_t>(group.First)];
    const std::string identity =
        GitIdentity(NormalizeLogText(AuthorForUser(*data_.Mappings, head.Author))) + " " +
        GitTime(head.Timestamp) + "\n";
    out_.Write(std::string("commit ") + kGitBranch + "\nmark :" + std::to_string(group.Number) +
               "\nauthor " + identity + "committer " + identity);
    WriteData(GitMessage(NormalizeLogText(head.Comments)));
    if (parent_ > 0) {
      out_.Write("from :" + std::to_string(parent_) + "\n");
      parent_ = 0;
    }

    TCheckOutRecord record;
    for (int position = group.First; position <= group.Last; ++position) {
      const bool checkedOut = CheckOutIntoTrunk(
          data_, *data_.FileRevisions[static_cast<std::size_t>(position)], record, area_,
          [](const std::string&) {},  // Git holds no folders: those left empty are counted
          [&](const TCheckedOutFile& product, const std::string& dirPath) {
            return WriteFile(product, dirPath);
          });
      if (!checkedOut) return false;
    }
    out_.Write("\n");
    Done(false);
    return true;
  }

  // One file command with its content, streamed from the check-out; the file is deleted.
  bool WriteFile(const TCheckedOutFile& product, const std::string& dirPath) {
    const TFileNodePlace place = PlaceFileNode(data_, dirPath, product.NodeName);
    {
      platform::InputFile content(product.Path);
      const std::uint64_t size = content.Size();
      data_.Counts.ContentBytes += size;
      const std::string path(TrunkRelative(place.Path));
      out_.Write("M 100644 inline " + QuotedPath(path) + "\ndata " + std::to_string(size) + "\n");
      if (TTakenProduct* taken = product.Taken) {
        // Summed as the bytes pass into the stream: the check reads nothing twice.
        out_.WriteFrom(content, size, [taken](const char* bytes, std::size_t got) {
          taken->Crc.Update(bytes, got);
        });
        taken->OutputPath = path;
        taken->Size = size;
      } else {
        out_.WriteFrom(content, size);
      }
      out_.Write("\n");
    }
    std::string error;
    if (!platform::DeleteFileForced(product.Path, error)) {
      LogLine(data_, 2, "Failed to delete " + product.Path);
      return false;
    }
    return true;
  }

  void WriteTag(const TPlannedRevision& tag) {
    TTCLabelRecord& label = *tag.Label;
    const std::string name = tagNames_.Take(tag.TagName);
    LogLine(data_, 1,
            "Writing tag " + name + " (revision " + std::to_string(tag.Number) +
                ") from TC Label " + label.Name);
    if (name != label.Name) {
      LogLine(data_, 0, "Renamed tag \"" + label.Name + "\" to \"" + name + "\"");
    }
    // Such a label has no commit of its own time: it points where the dump's tag copies from.
    if (continued_ == nullptr && label.Timestamp < data_.FileRevisions.front()->Timestamp) {
      LogLine(data_, 1,
              "Label " + label.Name +
                  " is older than every check-in; its tag points at the first commit");
    }
    out_.Write("tag " + name + "\nfrom :" + std::to_string(tag.LastGroup) + "\ntagger " + tagger_ +
               " " + GitTime(label.Timestamp) + "\n");
    WriteData(GitMessage(NormalizeLogText(label.Comments)));
    writtenNames_[tag.Number] = name;
    Done(true);
    label.Written = true;
  }

  platform::BufferedOutput& out_;
  TCallbackData& data_;
  const TConversionPlan& plan_;
  TCheckOutArea& area_;
  const std::string tagger_;
  TGitTagNames tagNames_;
  TWrittenCount written_;
  const TConversionState* continued_;
  // The mark that the next commit continues; 0 once the stream's own commits follow one another.
  std::int32_t parent_ = 0;
  std::map<std::int32_t, std::string> writtenNames_;
};

}  // namespace

bool WriteFastImport(TCallbackData& data, const std::string& fileName, TConversionState* state) {
  data.Counts = TRunCounts();
  const TConversionState* continued = data.Settings.Update ? state : nullptr;
  const TConversionPlan plan = PlanConversion(data, continued);
  if (continued != nullptr && plan.Count() == 0) LogLine(data, 1, kNothingNewText);

  // Check-outs go to a folder of our own, made before the output is opened, as for a dump.
  std::optional<TCheckOutArea> area;
  if (!PrepareCheckOutArea(data, area)) return false;
  // Declared before the walk that writes to it, so that it outlives the walk.
  std::optional<platform::BufferedOutput> out;
  std::optional<TStreamWalk> walk;
  const auto settle = [&] {
    if (walk) walk->CountWritten();
    data.Counts.FoldersLeftOut = CountFoldersWithoutFiles(data);
  };
  try {
    out.emplace(OpenRunOutput(data, fileName));
    out->Write("feature done\n");
    bool walked = true;
    if (data.FileRevisions.empty() && continued == nullptr) {
      out->Write("done\n");
    } else {
      walked = walk.emplace(*out, data, plan, *area, continued).Run();
    }
    out->Close();
    settle();
    return ConcludeConversion(data, walked, area, plan, state,
                              walk ? walk->WrittenNames() : std::map<std::int32_t, std::string>());
  } catch (const platform::FileError& e) {
    // A write that failed (a full disk, a reader gone away), the output that cannot be made,
    // or a checked-out file that could not be read whole.
    settle();
    LogLine(data, 0, e.what());
    return false;
  }
}

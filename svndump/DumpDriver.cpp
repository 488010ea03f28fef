#include <optional>
#include <string>

#include "model/base/RunLog.h"
#include "model/proof/ContentCheck.h"
#include "model/run/ConversionRun.h"
#include "model/run/ConversionState.h"
#include "model/run/RunOutput.h"
#include "platform/Files.h"
#include "svndump/DumpReader.h"
#include "svndump/DumpRecords.h"
#include "svndump/DumpText.h"
#include "svndump/KeptComparison.h"
#include "svndump/KeptTexts.h"
#include "svndump/Nodes.h"
#include "svndump/Revisions.h"

namespace {

// ### The name of the step that checked out when the check-out's lines were first written;
// scripts match it, so it stays.
constexpr const char* kDumpCheckOutContext = "WriteSubversionRevisionRecord(): ";

// The dump's records, written as the run calls for them. Continuing a dump, the file is opened
// (and locked) first to find what it keeps, and the run's walk goes over the kept revisions too,
// compared instead of written, so that the trunk's paths, renames, tag names and labels placed
// come out as the first run left them; the first difference from what this run writes ends the
// run, and the file is cut and written on only where the comparison ends.
class TDumpWriter final : public TOutputWriter {
 public:
  TDumpWriter(TCallbackData& data, const std::string& path) : data_(data), path_(path) {}

  const char* CheckOutContext() const override { return kDumpCheckOutContext; }

  bool Prepare() override {
    if (!data_.Settings.Resume || platform::KindOfPath(path_) == platform::PathKind::None) {
      return true;
    }
    try {
      file_.emplace(path_, platform::OutputFile::Continue{});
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

  // Anew, or continuing the prepared file; either begins with the format record, which a
  // continued dump compares like the rest. Appended to a repository (an update), the dump has
  // no revision 0 of its own, and the trunk and tags folders are there as the state says.
  void Begin(const TConversionPlan& plan, bool walks, const TConversionState* continued) override {
    planned_ = plan.Count();
    if (file_) {
      stream_.emplace(std::move(*file_), kept_.KeepBytes);
      file_.reset();
    } else {
      stream_.emplace(OpenRunOutput(data_, path_));
    }
    WriteFormatRecord(*stream_);
    if (continued != nullptr) {
      folders_.Trunk = continued->LastGroup > 0;
      folders_.Tags = !continued->Labels.empty();
    } else if (walks) {
      Reach(0);
      WriteSubversionRevisionRecord(*stream_, data_, 0, -1, 0, folders_);
    }
  }

  // Where a continued dump's comparison ends, said once.
  void Reach(std::int32_t number) override {
    if (!Comparing() || number != kept_.Revisions) return;
    stream_->StartWriting("begins revision " + std::to_string(number));
    LogLine(data_, 1,
            "Continuing after revision " + std::to_string(number - 1) + " of " +
                std::to_string(planned_));
  }
  bool Comparing() const override { return stream_ && stream_->Kept() != nullptr; }

  void BeginRevision(const TPlannedRevision& group) override {
    WriteSubversionRevisionRecord(*stream_, data_, group.First, group.Last, group.Number, folders_);
  }
  void RevisionFailed(const TPlannedRevision& group) override {
    if (!Comparing()) return;
    LogLine(data_, 0,
            "Cannot continue " + path_ + ": a file revision of its revision " +
                std::to_string(group.Number) +
                " could not be checked out to compare it; the file is left as it was");
  }
  void Folder(const std::string& nodePath) override { WriteDirectoryNode(*stream_, nodePath); }

  // A kept text proven to be the revision is compared without a check-out.
  bool TakeKept(const TTCFileRevisionRecord& revision, const TTCFileRecord& file,
                const std::string& dirPath) override {
    TKeptComparison* kept = stream_->Kept();
    if (kept == nullptr || !KeptTextIsRevision(*kept, revision, file,
                                               FindFileNodePlace(data_, dirPath, file.Name).Path)) {
      return false;
    }
    const TFileNodePlace place = PlaceFileNode(data_, dirPath, file.Name);
    WriteKeptFileNode(*stream_, data_, props_, place, file.Name,
                      static_cast<std::uint64_t>(revision.OriginalSize));
    data_.Check.Kept(revision, place.Path);
    return true;
  }

  std::string File(const TFileToWrite& file) override {
    if (TKeptComparison* kept = stream_->Kept();
        kept != nullptr && file.NodeName == file.File.Name) {
      ConfirmTextProof(*kept, data_, file.Revision, file.File, file.Content);
    }
    WriteFileNode(*stream_, data_, props_, file);
    return file.Place.Path;
  }

  // Moves are an update's, and an update continues no dump: nothing here is compared.
  void BeginMoveRevision(std::int32_t number, TPackedTime time, const std::string& log) override {
    WriteSubversionMoveRevisionRecord(*stream_, data_, number, time, log);
  }
  void Move(const std::string& from, const std::string& to, std::int32_t fromNumber) override {
    WriteMoveNodes(*stream_, from, to, fromNumber);
  }

  void Tag(const TPlannedRevision& tag, const std::string& name) override {
    WriteSubversionTagRecord(*stream_, data_, *tag.Label, name, tag.Number, tag.CopyFrom, folders_);
  }

  // A walk that ends while comparing has met a revision that the file holds and this run does
  // not write.
  void End() override {
    if (!Comparing()) return;
    stream_->Kept()->ExpectEnd("ends");
    throw DumpDifference("at byte " + std::to_string(kept_.KeepBytes) +
                         ", the file holds revision " + std::to_string(kept_.Revisions) +
                         " where this run ends");
  }
  void Close() override {
    if (stream_) stream_->Close();
  }
  std::uint64_t Position() const override { return stream_ ? stream_->Position() : 0; }
  std::uint64_t Written() const override { return stream_ ? stream_->Written() : 0; }

  std::optional<std::string> FailureLine(const std::exception& e) override {
    if (dynamic_cast<const DumpDifference*>(&e) != nullptr) {
      return "Cannot continue " + path_ +
             ": it is not what the chosen roots and options give now: " + e.what() +
             "; the file is left as it was";
    }
    if (dynamic_cast<const DumpWriteError*>(&e) != nullptr) return std::string(e.what());
    return std::nullopt;
  }

 private:
  TCallbackData& data_;
  std::string path_;
  std::optional<platform::OutputFile> file_;  // continuing: opened by Prepare()
  TKeptDump kept_;
  std::optional<TDumpStream> stream_;
  TDumpTopFolders folders_;
  TSVNPropertyRecord props_;
  // The planned revisions, which the "Continuing after" line counts.
  std::int32_t planned_ = 0;
};

}  // namespace

bool WriteSubversionDump(TCallbackData& data, const std::string& fileName,
                         TConversionState* state) {
  TDumpWriter writer(data, fileName);
  return RunConversion(data, writer, state);
}

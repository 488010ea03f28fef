#include <optional>
#include <string>

#include "fastimport/FastImport.h"
#include "fastimport/MetaFiles.h"
#include "fastimport/StreamCommands.h"
#include "fastimport/StreamText.h"
#include "model/base/Mappings.h"
#include "model/base/RunLog.h"
#include "model/forms/RevisionText.h"
#include "model/forms/StoredForms.h"
#include "model/plan/TrunkPaths.h"
#include "model/records/ClientTimes.h"
#include "model/run/ConversionRun.h"
#include "model/run/ConversionState.h"
#include "model/run/RunOutput.h"
#include "model/sums/Crc32.h"
#include "platform/BufferedOutput.h"
#include "platform/Files.h"

namespace {

// The stream's commands, written as the run calls for them.
class TGitWriter final : public TOutputWriter {
 public:
  TGitWriter(TCallbackData& data, const std::string& path)
      : data_(data), path_(path), tagger_(TaggerIdentity()) {}

  const char* CheckOutContext() const override { return "Writing the Git stream: "; }

  void Begin(const TConversionPlan&, bool, const TConversionState* continued) override {
    // The files that open the meta files are read before the stream is made.
    const TRunSettings& settings = data_.Settings;
    std::optional<std::string> attributes;
    std::optional<std::string> ignore;
    if (!settings.GitAttributesFile.empty()) {
      attributes = platform::ReadWholeFile(settings.GitAttributesFile);
    }
    if (!settings.GitIgnoreFile.empty()) ignore = platform::ReadWholeFile(settings.GitIgnoreFile);
    meta_.emplace(settings, std::move(attributes), std::move(ignore),
                  continued ? continued->MetaParts : TMetaFileParts(),
                  data_.Rules ? data_.Rules->LfsGlobs() : std::vector<std::string>());
    out_.emplace(OpenRunOutput(data_, path_));
    WriteFeatureDone(*out_);
    continued_ = continued;
    if (continued_ == nullptr) return;
    for (const std::string& name : StateTagNames(*continued_, TTagNameKind::Written))
      tagNames_.Hold(name);
    // The branch that the repository holds goes on from the last commit converted.
    if (continued_->LastGroup > 0) parent_ = continued_->LastGroup;
  }

  void BeginRevision(const TPlannedRevision& group) override {
    LogLineWith(data_, 1, [&] {
      return "Writing commit :" + std::to_string(group.Number) + " from TC Revisionindizes " +
             std::to_string(group.First) + "-" + std::to_string(group.Last);
    });
    const TTCFileRevisionRecord& head = *data_.FileRevisions[static_cast<std::size_t>(group.First)];
    const std::string identity =
        GitIdentity(NormalizeLogText(AuthorForUser(*data_.Mappings, head.Author))) + " " +
        GitTime(InstantOf(head));
    WriteCommitHeader(*out_, kGitBranch, group.Number, identity,
                      GitMessage(NormalizeLogText(head.Comments)), parent_);
    // The stream's own commits follow one another.
    parent_ = 0;
  }
  void EndRevision(const TPlannedRevision&) override {
    // Every commit holds the meta files as they stand after its own files.
    for (const auto& [path, text] : meta_->Changed()) WriteFileModify(*out_, path, text);
    WriteCommitEnd(*out_);
  }

  // Labels and moves record no user: the commit has the empty author an unmapped one gets.
  void BeginMoveRevision(std::int32_t number, TPackedTime time, const std::string& log) override {
    LogLine(data_, 1, "Writing commit :" + std::to_string(number) + " for files moved in TC");
    WriteCommitHeader(*out_, kGitBranch, number, GitIdentity("") + " " + GitTime(time),
                      GitMessage(log), parent_);
    parent_ = 0;
  }
  void EndMoveRevision() override { WriteCommitEnd(*out_); }
  // The blob stays the one the old path holds at the branch's tip: the rename keeps it.
  void Move(const std::string& from, const std::string& to, std::int32_t) override {
    WriteFileRename(*out_, std::string(TrunkRelative(from)), std::string(TrunkRelative(to)));
  }

  std::string File(const TFileToWrite& file) override {
    std::string path(TrunkRelative(file.Place.Path));
    if (meta_->Active() && meta_->Note(path, file.Stored)) {
      TakeHistoryFile(path, file);
      return path;
    }
    if (file.Stored && file.Stored->Held) {
      WriteFileModify(*out_, path, *file.Stored->Held);
      return path;
    }
    if (TCrc32* crc = file.Crc) {
      WriteFileModify(*out_, path, file.Content, file.Size,
                      [crc](const char* bytes, std::size_t got) { crc->Update(bytes, got); });
    } else {
      WriteFileModify(*out_, path, file.Content, file.Size);
    }
    return path;
  }

  // The history's own .gitattributes or .gitignore at the top: kept, and the generated lines
  // follow its own when the commit ends.
  void TakeHistoryFile(const std::string& path, const TFileToWrite& file) {
    std::string content;
    if (file.Stored && file.Stored->Held) {
      content = *file.Stored->Held;
    } else {
      content.resize(file.Size);
      for (std::uint64_t read = 0; read < file.Size;) {
        read += platform::ReadNextPart(file.Content, content.data() + read, file.Size - read, read,
                                       file.Size);
      }
    }
    if (file.Crc != nullptr) file.Crc->Update(content.data(), content.size());
    LogLine(data_, 1,
            "Keeping the history's " + path + " at the top; the generated lines follow its own");
    meta_->TakeHistoryFile(path, std::move(content));
  }

  std::string TagName(const TPlannedRevision& tag) override { return tagNames_.Take(tag.TagName); }
  void Tag(const TPlannedRevision& tag, const std::string& name) override {
    const TTCLabelRecord& label = *tag.Label;
    LogLine(data_, 1,
            "Writing tag " + name + " (revision " + std::to_string(tag.Number) +
                ") from TC Label " + label.Name);
    // Such a label has no commit of its own time: it points where the dump's tag copies from.
    if (continued_ == nullptr && TimeKey(label) < TimeKey(*data_.FileRevisions.front())) {
      LogLine(data_, 1,
              "Label " + label.Name +
                  " is older than every check-in; its tag points at the first commit");
    }
    WriteTag(*out_, name, tag.LastGroup, tagger_ + " " + GitTime(InstantOf(label)),
             GitMessage(NormalizeLogText(label.Comments)));
  }

  void End() override { WriteDone(*out_); }
  void Close() override {
    if (out_) out_->Close();
    if (meta_) data_.MetaParts = meta_->Parts();
  }
  std::uint64_t Position() const override { return out_ ? out_->Position() : 0; }
  std::uint64_t Written() const override { return out_ ? out_->Written() : 0; }
  // Git holds no folders: those left empty are counted.
  bool HoldsFolders() const override { return false; }

 private:
  TCallbackData& data_;
  std::string path_;
  const std::string tagger_;
  std::optional<platform::BufferedOutput> out_;
  std::optional<TMetaFiles> meta_;
  TGitTagNames tagNames_;
  const TConversionState* continued_ = nullptr;
  // The mark that the next commit continues; 0 once the stream's own commits follow one another.
  std::int32_t parent_ = 0;
};

}  // namespace

bool WriteFastImport(TCallbackData& data, const std::string& fileName, TConversionState* state) {
  TGitWriter writer(data, fileName);
  return RunConversion(data, writer, state);
}

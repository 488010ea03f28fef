#include "app/VarnelController.h"

#include <chrono>
#include <stdexcept>

#include "app/ClockText.h"
#include "app/RunFiles.h"
#include "app/WorkerMode.h"
#include "fastimport/FastImport.h"
#include "model/base/QuotedText.h"
#include "model/base/RunLog.h"
#include "model/records/Loader.h"
#include "model/rules/Rules.h"
#include "model/run/AuditFile.h"
#include "model/run/ConversionState.h"
#include "model/run/DryRun.h"
#include "model/run/IntoRepository.h"
#include "model/run/RunOutput.h"
#include "model/state/StateFileReading.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/RunLock.h"
#include "platform/Text.h"
#include "svndump/Revisions.h"
#include "tcclient/TCIntf.h"

namespace {

const char* const kStartCaption = "Start Conversion";
const char* const kAbortCaption = "Abort";
const char* const kDryRunFinishedText = "Dry run finished: the plan is above";

}  // namespace

std::string RunSummaryText(const TRunCounts& counts, std::chrono::steady_clock::duration elapsed) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
  return "Wrote " + std::to_string(counts.Revisions) + " revisions and " +
         std::to_string(counts.Tags) + " tags; checked out " +
         std::to_string(counts.FileRevisionsCheckedOut) + " file revisions with " +
         std::to_string(counts.ContentBytes) + " bytes of file content; elapsed " +
         ClockText(seconds) +
         (counts.FoldersLeftOut < 0 ? std::string()
                                    : "; left out " + std::to_string(counts.FoldersLeftOut) +
                                          " empty folders, which Git does not hold");
}

VarnelController::VarnelController(VarnelView& view, const TMappings& mappings) : view_(view) {
  data_.host = &view_;
  data_.Mappings = &mappings;
  // Both programs, the window too, serve as their own check-out workers.
  data_.WorkerCommand = WorkerCommand();
}

VarnelController::~VarnelController() = default;

void VarnelController::FormCreate(const std::optional<std::string>& tempDir) {
  data_.ClearRecords();
  data_.AddedPaths.Clear();
  views_.clear();
  data_.RootIDs.clear();
  data_.RootTexts.clear();

  const std::string dir =
      tempDir ? *tempDir : platform::TempDirectoryFromEnvironment(platform::TTempLookup::TmpOrTemp);
  if (dir.empty()) throw std::runtime_error("Please set the TMP or TEMP environment variable.");
  SetTempDir(dir);
  defaultOutputFolder_ = data_.TempDir;
  shownFormat_ = options_.Settings.Format;
  view_.SetOutputFileName(
      platform::JoinPath(*defaultOutputFolder_, DefaultOutputName(shownFormat_)));

  running_ = false;

  initializeResult_ = TCVcsInitialize(0);
  CheckTCResult(data_, "TCVcsInitialize(): ", initializeResult_);
}

void VarnelController::FormDestroy() {
  data_.ClearRecords();
  data_.AddedPaths.Clear();
  views_.clear();
}

bool VarnelController::ButtonSelectRootIDClick() {
  // The add button is disabled during a run; the roots must not change under the loader.
  if (running_) return false;
  std::uint32_t id = 0;
  std::string name;
  if (!TCVcsBrowseFolder("Select TC Project or Folder",
                         "Supported entities in this will be converted", "", 0, &id, name, true)) {
    return false;
  }
  AddRoot(id, name);
  LogLine(data_, 1, "RootID=" + std::to_string(id));
  return true;
}

void VarnelController::AddRoot(std::uint32_t id, const std::string& displayText) {
  if (running_) return;
  data_.RootIDs.push_back(id);
  data_.RootTexts.push_back(displayText);
  view_.RootsChanged();
}

bool VarnelController::ActionRemoveRootIDUpdate(bool entrySelected) const {
  // The loader reads the roots by position throughout a run, so they stay as they are.
  return entrySelected && !running_;
}

void VarnelController::ActionRemoveRootIDExecute(std::size_t selectedIndex) {
  if (running_ || selectedIndex >= data_.RootIDs.size()) return;
  data_.RootIDs.erase(data_.RootIDs.begin() + static_cast<std::ptrdiff_t>(selectedIndex));
  data_.RootTexts.erase(data_.RootTexts.begin() + static_cast<std::ptrdiff_t>(selectedIndex));
  view_.RootsChanged();
}

void VarnelController::SetTempDir(const std::string& dir) {
  // Kept as it is: letters the ANSI code page lacks would make another, invalid path. The
  // private folder inside it hands the client a form that it can take.
  data_.TempDir = dir;
  view_.SetTempDirText(data_.TempDir);
}

void VarnelController::RadioGroup1Click(int itemIndex) { data_.Verbosity = itemIndex; }

namespace {

// A repository's own store of Git LFS objects: in its .git, or in it when it is bare (a
// repository that --into is yet to make is made with a working tree).
std::string RepositoryLfsStore(const std::string& repository) {
  const std::string git = platform::JoinPath(repository, ".git");
  const bool bare =
      platform::FileExists(platform::JoinPath(repository, "objects")) && !platform::FileExists(git);
  return platform::JoinPath(platform::JoinPath(bare ? repository : git, "lfs"), "objects");
}

}  // namespace

std::optional<TOptionText> VarnelController::TakeRunOptions(const std::vector<TOptionText>& given) {
  TRunOptions options;
  if (auto bad = ReadRunOptions(given, options)) return bad;
  options_ = std::move(options);
  taken_ = given;
  data_.Verbosity = options_.Verbosity;
  data_.Settings = options_.Settings;
  // Into a repository, the LFS objects go to its own store unless --lfs-objects says where.
  if (options_.Into && data_.Settings.LfsObjects.empty()) {
    data_.Settings.LfsObjects = RepositoryLfsStore(*options_.Into);
  }
  return std::nullopt;
}

std::string VarnelController::ZonesRefusal() const {
  TRunZones zones;
  return zones.Resolve(options_.Settings.TimeZone, *data_.Mappings);
}

std::string VarnelController::OptionsRefusal() const {
  if (std::string refusal = RefusedCombination(taken_); !refusal.empty()) return refusal;
  if (options_.Settings.Format == TOutputFormat::GitFastImport && options_.Settings.UsesLfs() &&
      options_.Settings.LfsObjects.empty() && !options_.Into) {
    return std::string(options_.Settings.LfsThreshold > 0 ? "--lfs-threshold" : "--lfs") +
           " writes Git LFS objects: give --lfs-objects DIR or --into REPO";
  }
  // A glob that is not well formed is refused before anything is loaded.
  for (const std::string& glob : options_.Settings.LfsPatterns) {
    try {
      TRules::Parse("lfs " + glob + "\n", "--lfs " + QuotedText(glob));
    } catch (const TRulesError& e) {
      return e.what();
    }
  }
  if (std::string refusal = ZonesRefusal(); !refusal.empty()) return refusal;
  std::vector<TRunFile> files;
  // Standard output is no file that another could be.
  if (!options_.Settings.StandardOutput) {
    std::string output = options_.Output.value_or(view_.OutputFileName());
    if (output.empty()) {
      // Before start-up has put the default in the view, as on the command line.
      const std::string dir = options_.Temp.value_or(
          platform::TempDirectoryFromEnvironment(platform::TTempLookup::WithSystemDefault));
      if (!dir.empty())
        output = platform::JoinPath(dir, DefaultOutputName(options_.Settings.Format));
    }
    if (!output.empty()) files.push_back({"--output", output});
  }
  if (options_.State) files.push_back({"--state", *options_.State});
  if (!options_.Settings.AuditFile.empty())
    files.push_back({"--audit", options_.Settings.AuditFile});
  // Read before the output is written over it.
  if (options_.Rules) files.push_back({"--rules", *options_.Rules});
  return SameFileRefusal(files);
}

TStartQuestion VarnelController::StartQuestion() const {
  if (options_.State && platform::FileExists(*options_.State)) return TStartQuestion::Update;
  // A dump that exists may be one a stopped run left: continuing it saves the hours spent.
  // A stream is always written anew.
  if (options_.Settings.Format == TOutputFormat::SvnDump &&
      platform::FileExists(view_.OutputFileName())) {
    return TStartQuestion::Resume;
  }
  return TStartQuestion::None;
}

void VarnelController::AcceptStartQuestion(TStartQuestion question) {
  if (question == TStartQuestion::None) return;
  std::vector<TOptionText> given = taken_;
  given.push_back(
      {FindRunOption(question == TStartQuestion::Update ? "--update" : "--resume"), ""});
  if (const auto bad = TakeRunOptions(given)) throw std::logic_error(OptionErrorText(*bad));
}

void VarnelController::OptionShown(const TOptionText& shown) {
  TRunOptions chosen;
  chosen.Settings.Format = shownFormat_;
  if (ReadRunOptions({shown}, chosen) || chosen.Settings.Format == shownFormat_) return;
  if (defaultOutputFolder_ &&
      view_.OutputFileName() ==
          platform::JoinPath(*defaultOutputFolder_, DefaultOutputName(shownFormat_))) {
    view_.SetOutputFileName(
        platform::JoinPath(*defaultOutputFolder_, DefaultOutputName(chosen.Settings.Format)));
  }
  shownFormat_ = chosen.Settings.Format;
}

std::string VarnelController::ReadRules() {
  rules_.reset();
  data_.Rules = nullptr;
  if (!options_.Rules) return "";
  try {
    rules_ = TRules::Read(*options_.Rules);
  } catch (const std::exception& e) {
    // A refusal names the file, the line and the fault; a file that cannot be read, the
    // system's reason.
    return e.what();
  }
  data_.Rules = &*rules_;
  if (data_.Settings.Format == TOutputFormat::GitFastImport && !rules_->LfsGlobs().empty() &&
      data_.Settings.LfsObjects.empty()) {
    return *options_.Rules + ": its lfs lines write Git LFS objects: give --lfs-objects DIR or " +
           "--into REPO";
  }
  return "";
}

bool VarnelController::ActionStartConversionUpdate() const { return !data_.RootTexts.empty(); }

void VarnelController::ActionPreviewExecute() {
  const TRunSettings settings = data_.Settings;
  data_.Settings.DryRun = true;
  // The update that Start would offer is what a preview shows.
  if (StartQuestion() == TStartQuestion::Update) data_.Settings.Update = true;
  data_.Settings.Resume = false;
  try {
    Execute([this] { Run(nullptr, nullptr); });
  } catch (...) {
    data_.Settings = settings;
    throw;
  }
  data_.Settings = settings;
}

void VarnelController::ActionStartConversionExecute() {
  Execute([this] { Run(nullptr, nullptr); });
}

void VarnelController::ActionListAuthorsExecute(std::vector<TAuthorEntry>& authors,
                                                const AuthorListWriter& write) {
  authors.clear();
  Execute([this, &authors, &write] { Run(&authors, write ? &write : nullptr); });
}

template <typename Body>
void VarnelController::Execute(Body&& body) {
  if (running_) {
    // Re-entered from the message pump: an abort request, seen by the phases at their
    // check points.
    data_.Aborted = true;
    view_.SetStartButton(kAbortCaption, false);
    return;
  }
  if (!ActionStartConversionUpdate()) return;

  // Runs on every way out, exceptions included, before the exception goes on.
  const auto finishRun = [this] {
    data_.ClearRecords();
    view_.SetStartButton(kStartCaption, true);
    running_ = false;
    view_.SetRunControlsEnabled(true);
  };
  try {
    view_.SetStartButton(kAbortCaption, true);
    view_.SetRunControlsEnabled(false);
    running_ = true;
    data_.Aborted = false;
    outcome_ = TRunOutcome::None;
    view_.ClearLog();
    body();
  } catch (...) {
    outcome_ = TRunOutcome::ErrorRaised;
    finishRun();
    throw;
  }
  finishRun();
}

bool VarnelController::ReadUpdateState(std::optional<TStateFileReading>& reading) {
  try {
    reading.emplace(*options_.State);
  } catch (const std::exception& e) {
    // A state that is not ours or damaged, or a file that cannot be read.
    LogLine(data_, 0, std::string(e.what()) + "; nothing is written");
    return false;
  }
  if (const std::string difference = SettingsDifference(reading->Settings(), data_);
      !difference.empty()) {
    RefuseUpdate(difference);
    return false;
  }
  reading->Start();
  return true;
}

bool VarnelController::StartUpdate(TStateFileReading& reading, TConversionState& state) {
  try {
    state = reading.Finish();
  } catch (const std::exception& e) {
    LogLine(data_, 0, std::string(e.what()) + "; nothing is written");
    return false;
  }
  // Again on the whole state: a file not written by us may hold its settings further on.
  std::string difference = SettingsDifference(state, data_);
  if (difference.empty()) difference = PrepareUpdate(data_, state);
  if (difference.empty()) return true;
  RefuseUpdate(difference);
  return false;
}

void VarnelController::RefuseUpdate(const std::string& difference) {
  LogLine(data_, 0,
          "Cannot update from the state file " + *options_.State + ": " + difference +
              "; the output and the state file are left as they were");
}

bool VarnelController::LockState(std::optional<platform::RunLock>& lock) {
  if (!options_.State) return true;
  try {
    lock.emplace(*options_.State);
    return true;
  } catch (const platform::FileError& e) {
    LogLine(data_, 0, std::string(e.what()) + "; nothing is written");
    return false;
  }
}

bool VarnelController::CheckRunOutput(const std::string& outputFileName) {
  if (!options_.Into) return CheckDumpOutput(data_, outputFileName);
  const std::string refusal = PrepareRepository(data_, *options_.Into, data_.Settings.Update);
  if (refusal.empty()) return true;
  LogLine(data_, 0,
          "Cannot write into " + *options_.Into + ": " + refusal + "; nothing is written");
  return false;
}

bool VarnelController::WriteOutput(const std::string& outputFileName, TConversionState* state) {
  const auto write = [&] {
    return data_.Settings.Format == TOutputFormat::GitFastImport
               ? WriteFastImport(data_, outputFileName, state)
               : WriteSubversionDump(data_, outputFileName, state);
  };
  if (!options_.Into) return write();
  const std::string& repository = *options_.Into;
  if (data_.Settings.Update && state != nullptr) {
    if (const std::string difference = RepositoryHeadDifference(data_, repository, *state);
        !difference.empty()) {
      RefuseUpdate(difference);
      return false;
    }
  }
  std::optional<TRepositoryLoader> loader;
  try {
    loader.emplace(data_, repository);
  } catch (const platform::FileError& e) {
    LogLine(data_, 0, std::string(e.what()) + "; nothing is written");
    return false;
  }
  data_.Loader = &loader->Process();
  bool written = false;
  try {
    written = write();
  } catch (...) {
    data_.Loader = nullptr;
    throw;
  }
  data_.Loader = nullptr;
  // The loader has taken all it was given only once it has ended well.
  return loader->Finish(data_) && written;
}

bool VarnelController::SaveState(const TConversionState& state) {
  try {
    SaveStateFile(*options_.State, state);
    return true;
  } catch (const std::exception& e) {
    LogLine(data_, 0, "Cannot write the state file: " + std::string(e.what()));
    return false;
  }
}

void VarnelController::LogZones() {
  const TTimeZone& zone = data_.Zones.Run();
  if (!zone.IsUtc()) {
    const bool local = platform::UpperCase(data_.Settings.TimeZone) == "LOCAL";
    LogLine(data_, 1,
            "Client times are local times of " + zone.Name() +
                (local ? " (this machine's zone)" : "") + ", by the rules of tzdata " +
                std::string(TzdataVersion()));
  }
  for (const auto& [user, name] : data_.Zones.AuthorZoneNames()) {
    LogLine(data_, 1, "The times of " + user + " are local times of " + name + " (authormap.txt)");
  }
}

void VarnelController::Run(std::vector<TAuthorEntry>* authors, const AuthorListWriter* write) {
  const auto started = std::chrono::steady_clock::now();
  data_.Counts = TRunCounts();
  // A client that did not start has no repository to give; what it would answer instead
  // hides the cause. The run says it again where the start-up lines were cleared.
  if (initializeResult_ != 0) {
    if (!view_.KeepsClearedLines()) CheckTCResult(data_, "TCVcsInitialize(): ", initializeResult_);
    outcome_ = TRunOutcome::LoadingFailed;
    LogLine(data_, 0, OutcomeText(outcome_));
    return;
  }
  if (data_.Verbosity > 0) {
    std::string connection;
    TCVcsCurrentConnection(connection);
    LogLine(data_, 1, "TCVcsCurrentConnection()=" + connection);
    std::string user;
    TCVcsCurrentUserName(user);
    LogLine(data_, 1, "TCVcsCurrentUserName()=" + user);
    views_.clear();
    TCVcsGetViews(views_, &currentViewIndex_);
    if (currentViewIndex_ < 0 || static_cast<std::size_t>(currentViewIndex_) >= views_.size()) {
      throw std::out_of_range("The active view index " + std::to_string(currentViewIndex_) +
                              " is outside the client's list of " + std::to_string(views_.size()) +
                              " views");
    }
    LogLine(data_, 1,
            "Currently Active View: " + views_[static_cast<std::size_t>(currentViewIndex_)]);
  }

  // Checked with the options already; the author map is read again by nobody since.
  if (const std::string refusal = data_.Zones.Resolve(data_.Settings.TimeZone, *data_.Mappings);
      !refusal.empty()) {
    LogLine(data_, 0, refusal);
    outcome_ = TRunOutcome::LoadingFailed;
    LogLine(data_, 0, OutcomeText(outcome_));
    return;
  }
  LogZones();

  // Taken only now: the edit box is disabled during the run, so this is what the user saw
  // when starting.
  const std::string outputFileName = view_.OutputFileName();
  TRunOutcome phases = TRunOutcome::LoadingFailed;
  data_.Check = TContentCheck();
  data_.StateChanged = false;
  bool audited = false;
  const bool dryRun = authors == nullptr && data_.Settings.DryRun;
  std::optional<TConversionState> state;
  // A dry run reads the state only to preview an update, and writes none.
  if (authors == nullptr && options_.State && (!dryRun || data_.Settings.Update)) state.emplace();
  std::optional<TStateFileReading> reading;
  // Held for the whole run: two updates from one state at once would both write what is new.
  std::optional<platform::RunLock> stateLock;
  if (state && !LockState(stateLock)) {
    phases = TRunOutcome::WritingFailed;
  } else if (authors == nullptr && !dryRun && !CheckRunOutput(outputFileName)) {
    // Refused before the loading, which can take long.
    phases = TRunOutcome::WritingFailed;
  } else if (state && data_.Settings.Update && !ReadUpdateState(reading)) {
    phases = TRunOutcome::WritingFailed;
  } else if (LoadTCData(data_)) {
    if (authors != nullptr) {
      // Nothing is checked out: the authors are all in the loaded records.
      *authors = CollectAuthors(data_, *data_.Mappings);
      for (const std::string& note : AuthorMapNotes(*authors)) LogLine(data_, 0, note);
      phases = TRunOutcome::Finished;
      if (write != nullptr) {
        if (const std::string error = (*write)(*authors); !error.empty()) {
          LogLine(data_, 0, error);
          phases = TRunOutcome::WritingFailed;
        }
      }
    } else if (state && data_.Settings.Update && !StartUpdate(*reading, *state)) {
      phases = TRunOutcome::WritingFailed;
    } else {
      TConversionState* kept = state ? &*state : nullptr;
      bool written = true;
      if (dryRun) {
        DryRunConversion(data_, kept);
      } else {
        written = WriteOutput(outputFileName, kept);
      }
      phases = written ? TRunOutcome::Finished : TRunOutcome::WritingFailed;
      if (!data_.Settings.AuditFile.empty()) {
        if (const std::string error = WriteAuditFile(data_, data_.Settings.AuditFile);
            !error.empty()) {
          LogLine(data_, 0, error);
          phases = TRunOutcome::WritingFailed;
        } else {
          audited = true;
        }
      }
      // Last, once every other output is complete: a state never claims more than the outputs
      // hold, and a run that fails leaves the state it started from.
      if (phases == TRunOutcome::Finished && !dryRun && !data_.Aborted && state &&
          data_.StateChanged && !SaveState(*state)) {
        phases = TRunOutcome::WritingFailed;
      }
    }
  }
  // Before the outcome lines, which stay the last lines of the log.
  LogLineWith(data_, 1, [&] {
    const auto elapsed = std::chrono::steady_clock::now() - started;
    std::string summary =
        dryRun ? "Dry run: nothing checked out or written; elapsed " +
                     ClockText(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())
               : RunSummaryText(data_.Counts, elapsed);
    if (const std::string checks = data_.Check.ChecksText(); !checks.empty()) {
      summary += "; " + checks;
    }
    if (audited) summary += "; audit in " + data_.Settings.AuditFile;
    return summary;
  });
  // An aborted run did not finish: it says how it ended, never that it succeeded.
  if (!data_.Aborted || phases != TRunOutcome::Finished) {
    LogLine(data_, 0,
            dryRun && phases == TRunOutcome::Finished ? kDryRunFinishedText
                                                      : OutcomeText(phases, data_.Settings.Format));
  }
  outcome_ = phases;
  if (data_.Aborted) {
    LogLine(data_, 0, OutcomeText(TRunOutcome::Aborted));
    outcome_ = TRunOutcome::Aborted;
  }
}

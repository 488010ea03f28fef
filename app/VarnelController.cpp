#include "app/VarnelController.h"

#include <stdexcept>

#include "app/RunLog.h"
#include "model/Loader.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "svndump/Revisions.h"
#include "tcclient/TCIntf.h"

namespace {

const char* const kStartCaption = "Start Conversion";
const char* const kAbortCaption = "Abort";

// The value of an environment variable, empty when it is not set.
std::string EnvOrEmpty(const char* name) { return platform::GetEnv(name).value_or(""); }

}  // namespace

VarnelController::VarnelController(VarnelView& view) : view_(view) { data_.host = this; }

VarnelController::~VarnelController() = default;

void VarnelController::FormCreate() {
  data_.host = this;
  data_.ClearRecords();
  data_.AddedPaths.Clear();
  data_.Views.clear();
  data_.RootIDs.clear();
  rootTexts_.clear();

  std::string dir = EnvOrEmpty("TMP");
  if (dir.empty()) dir = EnvOrEmpty("TEMP");
  if (dir.empty()) throw std::runtime_error("Please set the TMP or TEMP environment variable.");
  SetTempDir(dir);
  view_.SetOutputFileName(data_.TempDir + platform::PathSeparator() + "project.svndump");

  running_ = false;

  CheckTCResult(data_, "TCVcsInitialize(): ", TCVcsInitialize(0));
}

void VarnelController::FormDestroy() {
  ReleaseTCInterface();
  data_.ClearRecords();
  data_.AddedPaths.Clear();
  data_.Views.clear();
}

bool VarnelController::ButtonSelectRootIDClick() {
  // The add button is disabled during a run; the roots must not change under the loader.
  if (running_) return false;
  std::uint32_t id = 0;
  std::string name;
  if (!TCVcsBrowseFolder("Select TC Project or Folder",
                         "Supported entities in this will be converted", "", 0, &id, name,
                         true)) {
    return false;
  }
  AddRoot(id, name);
  LogLine(data_, 1, "RootID=" + std::to_string(id));
  return true;
}

void VarnelController::AddRoot(std::uint32_t id, const std::string& displayText) {
  if (running_) return;
  data_.RootIDs.push_back(id);
  rootTexts_.push_back(displayText);
  view_.RootsChanged();
}

bool VarnelController::ActionRemoveRootIDUpdate(bool entrySelected) const {
  // The loader reads the roots by position throughout a run, so they stay as they are.
  return entrySelected && !running_;
}

void VarnelController::ActionRemoveRootIDExecute(std::size_t selectedIndex) {
  if (running_ || selectedIndex >= data_.RootIDs.size()) return;
  data_.RootIDs.erase(data_.RootIDs.begin() + static_cast<std::ptrdiff_t>(selectedIndex));
  rootTexts_.erase(rootTexts_.begin() + static_cast<std::ptrdiff_t>(selectedIndex));
  view_.RootsChanged();
}

void VarnelController::SetTempDir(const std::string& dir) {
  // The client gets the folder as ANSI text; keep exactly what survives that trip.
  data_.TempDir = platform::AnsiToUtf8(platform::Utf8ToAnsi(dir));
  view_.SetTempDirText(data_.TempDir);
}

void VarnelController::RadioGroup1Click(int itemIndex) { data_.Verbosity = itemIndex; }

bool VarnelController::ActionStartConversionUpdate() const { return !rootTexts_.empty(); }

void VarnelController::ActionStartConversionExecute() {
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
    view_.ClearLog();

    if (data_.Verbosity > 0) {
      std::string connection;
      TCVcsCurrentConnection(connection);
      LogLine(data_, 1, "TCVcsCurrentConnection()=" + connection);
      std::string user;
      TCVcsCurrentUserName(user);
      LogLine(data_, 1, "TCVcsCurrentUserName()=" + user);
      data_.Views.clear();
      TCVcsGetViews(data_.Views, &data_.CurrentViewIndex);
      if (data_.CurrentViewIndex < 0 ||
          static_cast<std::size_t>(data_.CurrentViewIndex) >= data_.Views.size()) {
        throw std::out_of_range("The active view index " +
                                std::to_string(data_.CurrentViewIndex) +
                                " is outside the client's list of " +
                                std::to_string(data_.Views.size()) + " views");
      }
      LogLine(data_, 1,
              "Currently Active View: " +
                  data_.Views[static_cast<std::size_t>(data_.CurrentViewIndex)]);
    }

    if (LoadTCData(data_)) {
      // Taken only now: the edit box is disabled during the run, so this is what the user
      // saw when starting.
      const std::string outputFileName = view_.OutputFileName();
      LogLine(data_, 0,
              WriteSubversionDump(data_, outputFileName) ? "Conversion finished successfully"
                                                         : "Writing SVN dump failed");
    } else {
      LogLine(data_, 0, "Loading TC data failed");
    }
    if (data_.Aborted) LogLine(data_, 0, "Conversion aborted");
  } catch (...) {
    finishRun();
    throw;
  }
  finishRun();
}

void VarnelController::AppendLogLine(const std::string& line) { view_.AppendLogLine(line); }

void VarnelController::ClearLog() { view_.ClearLog(); }

void VarnelController::SetProgressMaximum(std::int32_t maximum) {
  view_.SetProgressMaximum(maximum);
}

void VarnelController::SetProgressPosition(std::int32_t position) {
  view_.SetProgressPosition(position);
}

std::string VarnelController::RootDisplayText(std::size_t index) const {
  return index < rootTexts_.size() ? rootTexts_[index] : std::string();
}

void VarnelController::ProcessMessages() { view_.ProcessMessages(); }

/*
 * Chooses where a run's bytes go and settles which revisions and tags count as written.
 */
#include "model/run/RunOutput.h"

#include "model/base/RunLog.h"
#include "platform/ChildProcess.h"

bool CheckDumpOutput(const TRunContext& data, const std::string& fileName) {
  if (data.Settings.StandardOutput) return true;
  try {
    const platform::PathKind kind = platform::KindOfPath(fileName);
    if (data.Settings.Resume && kind != platform::PathKind::None) {
      // The open that continuing makes refuses what cannot be continued, and a file that
      // another run holds; it is closed again at once, untouched.
      platform::OutputFile(fileName, platform::OutputFile::Continue{}).Close();
    } else if (kind == platform::PathKind::Folder) {
      throw platform::FileError("cannot write file '" + fileName + "': it is a folder");
    }
  } catch (const platform::FileError& e) {
    LogLine(data, 0, e.what());
    return false;
  }
  return true;
}

platform::OutputFile OpenRunOutput(const TRunContext& data, const std::string& fileName) {
  // A loader takes precedence over standard output and the named file, which is then not opened.
  if (data.Loader != nullptr) return data.Loader->TakeInput();
  if (data.Settings.StandardOutput) {
    return platform::OutputFile(platform::OutputFile::StandardOutput{});
  }
  return platform::OutputFile(fileName);
}

void TWrittenCount::Settle(std::uint64_t written, TRunCounts& counts) {
  std::size_t settled = 0;
  // The scan stops at the first end beyond `written`, so entries must be added in output order.
  // With ends 100, 250 and 400 and 300 bytes written, two are counted and the third waits.
  for (; settled < unsettled_.size() && unsettled_[settled].end <= written; ++settled) {
    ++(unsettled_[settled].tag ? counts.Tags : counts.Revisions);
  }
  // Counted entries are removed, so a later call cannot count them again.
  unsettled_.erase(unsettled_.begin(), unsettled_.begin() + static_cast<std::ptrdiff_t>(settled));
}

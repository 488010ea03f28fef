/*
 * Opens the run's output and moves finished revisions and tags into the run's counts.
 */
#include "model/RunOutput.h"

std::unique_ptr<platform::OutputFile> OpenRunOutput(const TCallbackData& data,
                                                    const std::string& fileName) {
  if (data.Settings.StandardOutput) {
    return std::make_unique<platform::OutputFile>(platform::OutputFile::StandardOutput{});
  }
  return std::make_unique<platform::OutputFile>(fileName);
}

// Stops at the first entry ending beyond `written`, so entries must be added in ascending order of
// end. Counted ones are erased and cannot count twice.
void TWrittenCount::Settle(std::uint64_t written, TRunCounts& counts) {
  std::size_t settled = 0;
  for (; settled < unsettled_.size() && unsettled_[settled].end <= written; ++settled) {
    ++(unsettled_[settled].tag ? counts.Tags : counts.Revisions);
  }
  unsettled_.erase(unsettled_.begin(), unsettled_.begin() + static_cast<std::ptrdiff_t>(settled));
}

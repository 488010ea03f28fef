// Where a run's output goes: the file named, or standard output (Settings.StandardOutput).
// Every output format opens its output here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/base/FormatNames.h"
#include "model/base/RunContext.h"
#include "model/proof/RunResult.h"
#include "platform/Files.h"

// Before the loading: an output that the dump or stream cannot be written to (a folder), or,
// continuing, that cannot be read back and cut (a pipe, a device) or that another program
// holds, is refused with a level-0 line: false. Standard output is never refused.
bool CheckDumpOutput(const TRunContext& data, const std::string& fileName);

// Creates or empties the file, or takes standard output. Throws platform::FileError.
platform::OutputFile OpenRunOutput(const TRunContext& data, const std::string& fileName);

// The revisions and tags of a run, counted (Counts.Revisions, Counts.Tags) only once their
// bytes have reached the output: a write that fails (a full disk) loses what the buffer held.
class TWrittenCount {
 public:
  // A revision or tag whose bytes end at `end`.
  void Add(std::uint64_t end, bool tag) { unsettled_.push_back({end, tag}); }
  // Counts those that end within the first `written` bytes.
  void Settle(std::uint64_t written, TRunCounts& counts);

 private:
  struct Unsettled {
    std::uint64_t end;
    bool tag;
  };
  std::vector<Unsettled> unsettled_;
};

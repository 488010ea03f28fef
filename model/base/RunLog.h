// The run log: lines appended to the host's log pane under the verbosity rule.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "model/base/RunContext.h"

// True when a line of `level` is shown: data.Verbosity >= level, read at the moment of the call.
inline bool LogShows(const TRunContext& data, int level) { return data.Verbosity >= level; }

// Appends `text` when a line of `level` is shown.
void LogLine(const TRunContext& data, int level, const std::string& text);

// Appends the text that `makeText()` returns when a line of `level` is shown, and builds it
// only then: per-item lines of the higher levels are not worth building at level 0.
template <typename MakeText>
void LogLineWith(const TRunContext& data, int level, MakeText&& makeText) {
  if (LogShows(data, level)) data.host->AppendLogLine(std::forward<MakeText>(makeText)());
}

// A Boolean as the client's callers write it in the log: "-1" for true, "0" for false.
inline std::string BooleanText(bool value) { return value ? "-1" : "0"; }

// Appends, at every level, `before` + the client's result code in signed decimal + " " + the
// client's error text for it: every failed client call is said so.
void LogClientFailure(const TRunContext& data, const std::string& before, std::int32_t code);
// The same line with the error text the client gave for `code` (in another session).
void LogClientFailureText(const TRunContext& data, const std::string& before, std::int32_t code,
                          const std::string& errorText);

// For a non-zero code appends, at every level, "Failed: " + context + code + " " + the
// client's error text, and returns true; for 0 appends nothing and returns false.
bool CheckTCResult(const TRunContext& data, const std::string& context, std::int32_t code);

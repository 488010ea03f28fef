// The run log: lines appended to the host's log pane under the verbosity rule.
#pragma once

#include <cstdint>
#include <string>

#include "model/TCallbackData.h"

// Appends `text` when data.Verbosity >= level (read at the moment of the call).
void LogLine(const TCallbackData& data, int level, const std::string& text);

// For a non-zero code appends, at every level, "Failed: " + context + code + " " + the
// client's error text, and returns true; for 0 appends nothing and returns false.
bool CheckTCResult(const TCallbackData& data, const std::string& context, std::int32_t code);

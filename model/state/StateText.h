// The state as text, and its file: a version line first, one record a line (StateLines.h),
// and an end line with the CRC-32 of all before it. Written under a temporary name and renamed,
// so that the file holds the old state or the new one, never a part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/state/StateRecords.h"

std::string StateText(const TConversionState& state);
// Throws StateFileError.
TConversionState ReadStateText(const std::string& text);
// The roots and options from the start of a state text, `head`, which may end anywhere after
// them: what an update compares before the loading. The version line is checked, the rest of
// the text is not (ReadStateText does that). Null when `head` ends before the first line of
// another kind is whole. Throws StateFileError.
std::optional<TConversionState> ReadStateSettings(std::string_view head);

// Writes the state under a temporary name beside `path` and renames it over `path`, so that
// `path` holds the old state or the new one, never a part. Throws platform::FileError.
void SaveStateFile(const std::string& path, const TConversionState& state);

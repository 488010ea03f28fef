// The settings that shape the history a conversion writes, listed once: each one's line in the
// state file, how it is read back, and what an update says when this run's differs. Adding a
// setting is one entry of the table (and its field in TConversionState).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/base/RunContext.h"
#include "model/records/RootList.h"
#include "model/state/StateLines.h"
#include "model/state/StateRecords.h"

struct TStateSetting {
  std::string_view Kind;  // the kind of its line
  void (*Write)(const TConversionState& state, TStateLines& line);
  void (*Read)(TLineReader& line, TConversionState& state);
  // How `now` differs from `was` as the refusal of an update says it; "" when the same.
  std::string (*Difference)(const TConversionState& was, const TConversionState& now);
  // Copies the setting from this run's into a state.
  void (*Take)(const TRootList& roots, const TRunContext& run, TConversionState& state);
  // True when the state's value has no line: a setting that states written before it lack,
  // at its default, leaves their bytes as they were. Null: always a line.
  bool (*Omitted)(const TConversionState& state) = nullptr;
};

// In the order their lines stand in the state file.
std::span<const TStateSetting> StateSettings();
// The entry of a line's kind; null for a line of another kind.
const TStateSetting* FindStateSetting(std::string_view kind);

// This run's settings, in a state that holds nothing else.
TConversionState RunSettingsState(const TRootList& roots, const TRunContext& run);
// The first way in which `now`'s settings differ from `was`'s; "" for none.
std::string SettingsDifference(const TConversionState& was, const TConversionState& now);

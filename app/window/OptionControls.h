// The controls of the window's Options group: one entry per run option that the window
// edits, in the order they are created (the tab order) and stand in the group's row.
// Creation, layout, disabling during a run and reading back all walk this table, so an option
// that the window shows is one entry here. Free of Windows headers: the layout and its tests
// walk it too.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/time/TimeZone.h"

enum class TOptionControlKind {
  Edit,    // a label (the caption and a colon) and an edit box; an empty box is the default
  Check,   // a check box with the caption; checked gives the option
  Choice,  // a label and a drop-down list of Items, one per value of the option, the default first
  File,    // a label, an edit box and a "..." button that picks a file to write; empty is none
};

struct TOptionControl {
  const char* Caption;  // UTF-8
  TOptionControlKind Kind;
  const char* Option;  // the run option it edits, by its name in RunOptions.cpp
  // Choice: what people see for the option's values, '|' between them, in the order of its
  // Choices.
  const char* Items = nullptr;
  int EditWidth = 60;  // an edit box's width at 96 DPI; the rest are as wide as their text
  // File: a later run reads the file back, so picking an existing one is no overwrite.
  bool Reread = false;
  // Choice of a text option whose values the program knows only when it runs (Items unused):
  // fills the values and, parallel to them, what people see, the default first.
  void (*List)(std::vector<std::string>& values, std::vector<std::string>& items) = nullptr;
};

// "UTC (as stored)", "local" and every zone of the table, for --time-zone.
inline void TimeZoneChoices(std::vector<std::string>& values, std::vector<std::string>& items) {
  values = {"UTC", "local"};
  items = {"UTC (as stored)", "local"};
  for (std::string_view name : TimeZoneNames()) {
    // "UTC" is the first entry already; its links say the same.
    if (name == "UTC") continue;
    values.emplace_back(name);
    items.emplace_back(name);
  }
}

inline constexpr std::array kOptionControls = {
    TOptionControl{"Format", TOptionControlKind::Choice, "--format",
                   "Subversion dump|Git fast-import"},
    TOptionControl{"Max gap (s)", TOptionControlKind::Edit, "--max-gap"},
    TOptionControl{"Folder per root", TOptionControlKind::Check, "--root-folders"},
    TOptionControl{"Time zone", TOptionControlKind::Choice, "--time-zone", nullptr, 60, false,
                   TimeZoneChoices},
    TOptionControl{"Verify", TOptionControlKind::Check, "--verify"},
    TOptionControl{"Checksums", TOptionControlKind::Check, "--checksums"},
    TOptionControl{"Audit file", TOptionControlKind::File, "--audit", nullptr, 160},
    TOptionControl{"State file", TOptionControlKind::File, "--state", nullptr, 160, true},
    TOptionControl{"CR LF as LF", TOptionControlKind::Check, "--text-eol"},
    TOptionControl{"LFS from", TOptionControlKind::Edit, "--lfs-threshold", nullptr, 40},
    TOptionControl{"LFS store", TOptionControlKind::Edit, "--lfs-objects", nullptr, 120},
    TOptionControl{"Attributes", TOptionControlKind::File, "--gitattributes", nullptr, 100, true},
    TOptionControl{"Ignore", TOptionControlKind::File, "--gitignore", nullptr, 100, true},
    TOptionControl{"Rules file", TOptionControlKind::File, "--rules", nullptr, 160, true},
    TOptionControl{"Into repository", TOptionControlKind::Edit, "--into", nullptr, 160},
    TOptionControl{"Sessions", TOptionControlKind::Edit, "--jobs", nullptr, 30},
};

// Their child-window IDs follow kFirstOptionControl in table order, three each: the control,
// its label, its browse button.
inline constexpr int kFirstOptionControl = 300;
constexpr int OptionControlId(std::size_t index) {
  return kFirstOptionControl + 3 * static_cast<int>(index);
}
constexpr int OptionLabelId(std::size_t index) { return OptionControlId(index) + 1; }
constexpr int OptionButtonId(std::size_t index) { return OptionControlId(index) + 2; }
// The entry that edits `option`; kOptionControls.size() when the window shows no such option.
constexpr std::size_t OptionControlIndex(std::string_view option) {
  std::size_t i = 0;
  while (i < kOptionControls.size() && option != kOptionControls[i].Option) ++i;
  return i;
}
// The ID of the control that edits `option`; 0 when the window shows no such option.
constexpr int OptionControlIdOf(std::string_view option) {
  const std::size_t i = OptionControlIndex(option);
  return i < kOptionControls.size() ? OptionControlId(i) : 0;
}

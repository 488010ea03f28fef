// Every option of a run, described once: the command line parses by these descriptions and
// prints its help from them, the window's Options group reads its controls back into them,
// and the controller checks the values by them and fills the run's settings.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/run/TCallbackData.h"

// A root to add, in the order given: an ID, or the client's browse dialog.
struct TRootChoice {
  bool Browse = false;
  std::uint32_t ID = 0;
};

// The options of a run, checked, with their defaults.
struct TRunOptions {
  std::vector<TRootChoice> Roots;
  std::optional<std::string> Output;
  std::optional<std::string> Temp;
  // The state file that a finished run writes and an update reads.
  std::optional<std::string> State;
  // The rules file (Rules.h), read before the loading.
  std::optional<std::string> Rules;
  // The repository that the run writes into through its loader, instead of an output file.
  std::optional<std::string> Into;
  int Verbosity = 1;
  TRunSettings Settings;  // what the loader and the dump writer read
  bool ListAuthors = false;
  bool Help = false;
  bool Version = false;
};

enum class TOptionKind {
  Flag,    // no value
  Number,  // a whole number from Minimum to Maximum, in decimal digits only
  Text,    // any text but the empty one
  Choice,  // one of the texts of Choices
  Size,    // a number of bytes from Minimum to Maximum, in decimal digits with K, M or G after
           // them for 1024, 1024^2 or 1024^3
};

// A value that passed its option's rule.
struct TOptionValue {
  std::int64_t Number = 0;
  std::string Text;
};

// What an option needs of another, or cannot be given with; the refusal is the usage error's
// text, the same on the command line and in the window.
struct TOptionRule {
  const char* Other = nullptr;  // "--format"; null: the option's own value
  const char* Value = nullptr;  // the other's value that counts ("git"); null: any
  bool Needs = false;           // refused without the other, not with it
  const char* Refusal = "";
};

struct TOptionInfo {
  const char* Name;  // "--max-gap"
  TOptionKind Kind = TOptionKind::Flag;
  const char* ValueName = nullptr;  // "SECONDS" in the help; null for a flag
  // In the usage line, where it is not "[NAME VALUE]".
  const char* Synopsis = nullptr;
  std::int64_t Minimum = 0;  // Number
  std::int64_t Maximum = 0;
  const char* Choices = nullptr;  // Choice: the values, '|' between them, the default first
  // What a bad value lacks, after "NAME needs ": "a whole number of seconds from 1 to ...".
  const char* Requirement = nullptr;
  // What the option stands at when it is not given, as the help and the window say it;
  // replaces "{default}" in Help.
  const char* DefaultText = nullptr;
  const char* Help = "";  // the help's lines, '\n' between them
  void (*Store)(TRunOptions& options, const TOptionValue& value) = nullptr;
  bool EndsReading = false;  // what follows it on the command line is not read
  std::span<const TOptionRule> Rules = {};
  // A value may be given more than once, each one kept; any other is given once at most.
  bool Repeatable = false;
  // A file that the run writes under this name first and then renames into place, by what
  // the name gains: ".new"; null when written in place or not a file.
  const char* TemporarySuffix = nullptr;
};

// The default output file's name for a format: "project.svndump" or "project.fast-import".
const char* DefaultOutputName(TOutputFormat format);

// The texts of a '|'-separated list, such as a Choice's values, in order.
std::vector<std::string> ChoiceTexts(const char* choices);

// The options in the order of the help.
std::span<const TOptionInfo> RunOptionTable();
// The option of that name ("--max-gap"); null when there is none.
const TOptionInfo* FindRunOption(std::string_view name);

// An option as a front end took it, not yet checked: the text of its value, empty for a flag.
struct TOptionText {
  const TOptionInfo* Option = nullptr;
  std::string Text;
};

// The value of `text` by the option's rule; none when it is no value of the option.
std::optional<TOptionValue> ReadOptionValue(const TOptionInfo& option, const std::string& text);
// Reads every option of `given` into `options`, in order; the first that is no value of
// its option is returned, with `options` left part-filled.
std::optional<TOptionText> ReadRunOptions(const std::vector<TOptionText>& given,
                                          TRunOptions& options);

// The refusal of the first rule that `given` breaks, by the order of the options; empty when
// they go together.
std::string RefusedCombination(const std::vector<TOptionText>& given);
// Whether `option` can be given with the values `shown` (a Choice's, say): false when one of
// its rules refuses it with one of them. The window disables what cannot be given.
bool OptionApplies(const TOptionInfo& option, const std::vector<TOptionText>& shown);

// The command line's message for a bad value: "--max-gap needs ..., not '0'".
std::string OptionErrorText(const TOptionText& bad);
// The window's message for a bad value in the edit box captioned `caption`, which shows
// `shownText`; an empty box stands for the default.
std::string EditErrorText(const std::string& caption, const TOptionInfo& option,
                          const std::string& shownText);

// The help of the options: the usage lines, then a line or more per option.
std::string OptionsSynopsis(const std::string& program);
std::string OptionsHelp();

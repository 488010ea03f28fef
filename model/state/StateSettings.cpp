/*
 * Keeps one table of the settings that shape a conversion's history and runs it for saving,
 * reading, comparing and filling a state. RunSettingsState fills a fresh state from this run
 * through each Take; SettingsDifference compares two states, such as that one and one read from a
 * file, and gives the first refusal text. StateSettings hands the table to the writer of the state
 * text, and FindStateSetting leads from a line's kind to the entry that reads it. The table is
 * constant, and its order sets both the order of the lines and which difference is reported first.
 */
#include "model/state/StateSettings.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>

#include "model/base/FormatNames.h"
#include "model/base/QuotedText.h"
#include "model/rules/Rules.h"
#include "platform/Text.h"

namespace {

// For refusal texts only: IDs 3 and 7 give "3, 7", and an empty list gives "none" so that the
// sentence around it still reads.
std::string IDList(const std::vector<std::uint32_t>& ids) {
  std::string text;
  for (std::uint32_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return text.empty() ? "none" : text;
}

// The first user whose zone in the author map differs, as the refusal of an update says it.
// Users are compared ignoring letter case, as the author map compares them.
std::string AuthorZonesDifference(const std::map<std::string, std::string>& was,
                                  const std::map<std::string, std::string>& now) {
  using TFolded = std::map<std::string, std::pair<std::string, std::string>>;
  // The key is the upper-cased user, and the value keeps the user as spelled beside the zone.
  // Where two spellings fold to one key, emplace keeps the first in the source map's order and
  // drops the later one.
  const auto folded = [](const std::map<std::string, std::string>& zones) {
    TFolded byUpper;
    for (const auto& [user, zone] : zones)
      byUpper.emplace(platform::UpperCase(user), std::pair{user, zone});
    return byUpper;
  };
  const TFolded before = folded(was);
  const TFolded after = folded(now);
  // The union of both sides, so that a user who has a zone on one side only is compared too. The
  // set is sorted, which makes the user named in the refusal the same on every run.
  std::set<std::string> users;
  for (const auto& entry : before) users.insert(entry.first);
  for (const auto& entry : after) users.insert(entry.first);
  for (const std::string& upper : users) {
    const auto b = before.find(upper);
    const auto a = after.find(upper);
    const std::string wasZone = b == before.end() ? "none" : b->second.second;
    const std::string nowZone = a == after.end() ? "none" : a->second.second;
    if (wasZone != nowZone) {
      // The spelling of the old map is preferred; the new one serves for a user the old map lacks.
      // One of the two iterators is valid, since the key came from one of the maps.
      const std::string& user = b != before.end() ? b->second.first : a->second.first;
      return "authormap.txt gave the user " + user + " the zone " + wasZone + ", not " + nowZone +
             " (none: the zone of --time-zone)";
    }
  }
  return std::string();
}

// The name written into the state's format line and shown in refusals; FormatNamed has to know it
// for the line to be read back.
const char* FormatName(TOutputFormat format) { return FormatNames(format).Name; }

// How two rules texts differ, by their first line that does: "line 3 was ..., now ...".
std::string RulesDifference(const std::string& was, const std::string& now) {
  // The loop below relies on this test: for equal texts it would run to the end of both and report
  // a differing line end.
  if (was == now) return "";
  if (was.empty()) return "it was written without --rules";
  if (now.empty()) return "it was written with --rules";
  // The line at `at` of `text`, or none past its end; `at` moves to the next line.
  const auto nextLine = [](const std::string& text,
                           std::size_t& at) -> std::optional<std::string_view> {
    // A text that ends in a line end has no further empty line: "a\n" gives "a" and then none.
    if (at >= text.size()) return std::nullopt;
    // For a last line without a line end, find gives npos and the minimum brings it down to the
    // text's size. `at` then becomes one past the size, which is why the test above uses >= and
    // not ==.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    return line;
  };
  const auto shown = [](const std::optional<std::string_view>& line) {
    return line ? QuotedText(*line) : std::string("no line");
  };
  std::size_t wasAt = 0;
  std::size_t nowAt = 0;
  // No bound is needed: both positions move on with each pass, so the loop returns at the latest
  // when both texts have run out.
  for (int number = 1;; ++number) {
    const std::optional<std::string_view> wasLine = nextLine(was, wasAt);
    const std::optional<std::string_view> nowLine = nextLine(now, nowAt);
    if (!wasLine && !nowLine) {
      // The same lines, one text ending its last with a line end and the other not.
      return "it was written with other rules: a line end after line " +
             std::to_string(number - 1) + " differs";
    }
    if (wasLine != nowLine) {
      return "it was written with other rules: line " + std::to_string(number) + " was " +
             shown(wasLine) + ", now " + shown(nowLine);
    }
  }
}

// "with" or "without" an option, as a refusal names it.
std::string WithOrWithout(bool with, std::string_view option) {
  // `with` is the old state's value. Callers have already found that the two runs differ, so
  // naming the old side tells the new one as well.
  return std::string("it was written ") + (with ? "with " : "without ") + std::string(option);
}

// A text setting's refusal: "it was written with --gitignore a.txt, not b.txt".
std::string TextDifference(std::string_view option, const std::string& was,
                           const std::string& now) {
  // Compares the two strings exactly as the settings hold them; no file is opened here, and letter
  // case counts.
  if (was == now) return std::string();
  const auto shown = [](const std::string& text) {
    return text.empty() ? std::string("none") : QuotedText(text);
  };
  return "it was written with " + std::string(option) + " " + shown(was) + ", not " + shown(now);
}

// Each entry gives, in the order of TStateSetting's fields, the line's kind, Write, Read,
// Difference, Take and, for some, Omitted. The array's size must match the number of entries: a
// larger one would leave an entry with null functions that the loops below would call. Where
// Omitted skips a line, reading leaves the field at its default in TConversionState, so the test
// must hold for that default value alone. That is also why text-eol can write a constant "1".
const std::array<TStateSetting, 11> kSettings = {{
    {"roots",
     [](const TConversionState& s, TStateLines& line) {
       for (std::uint32_t id : s.RootIDs) line.Number(id);
     },
     [](TLineReader& line, TConversionState& s) {
       while (line.More()) s.RootIDs.push_back(line.ID());
     },
     [](const TConversionState& was, const TConversionState& now) {
       // Order counts: roots 1, 2 and roots 2, 1 are different settings.
       if (was.RootIDs == now.RootIDs) return std::string();
       return "it was written for the roots " + IDList(was.RootIDs) + ", not " +
              IDList(now.RootIDs);
     },
     [](const TRootList& roots, const TRunContext&, TConversionState& s) {
       s.RootIDs = roots.RootIDs;
     }},
    {"format",
     [](const TConversionState& s, TStateLines& line) { line.Text(FormatName(s.Format)); },
     [](TLineReader& line, TConversionState& s) {
       const std::string format = line.Text();
       const std::optional<TOutputFormat> named = FormatNamed(format);
       // Refused here, because the field would otherwise keep its default format and the
       // comparison would speak of a format the file does not name.
       if (!named) throw StateFileError("unknown format " + QuotedText(format));
       s.Format = *named;
     },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.Format == now.Format) return std::string();
       return std::string("it was written for --format ") + FormatName(was.Format) + ", not " +
              FormatName(now.Format);
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.Format = run.Settings.Format;
     }},
    {"max-gap", [](const TConversionState& s, TStateLines& line) { line.Number(s.MaxGapSeconds); },
     [](TLineReader& line, TConversionState& s) { s.MaxGapSeconds = line.Int(); },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.MaxGapSeconds == now.MaxGapSeconds) return std::string();
       return "it was written with --max-gap " + std::to_string(was.MaxGapSeconds) + ", not " +
              std::to_string(now.MaxGapSeconds) + " (0: none)";
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.MaxGapSeconds = run.Settings.MaxGapSeconds;
     }},
    {"root-folders",
     [](const TConversionState& s, TStateLines& line) { line.Text(s.RootFolders ? "1" : "0"); },
     [](TLineReader& line, TConversionState& s) { s.RootFolders = line.Raw() == "1"; },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.RootFolders == now.RootFolders) return std::string();
       return std::string("it was written ") + (was.RootFolders ? "with" : "without") +
              " --root-folders";
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.RootFolders = run.Settings.RootFolders;
     }},
    // The whole text in one field, its line ends escaped; none without rules.
    {"rules", [](const TConversionState& s, TStateLines& line) { line.Text(s.Rules); },
     [](TLineReader& line, TConversionState& s) { s.Rules = line.Text(); },
     [](const TConversionState& was, const TConversionState& now) {
       return RulesDifference(was.Rules, now.Rules);
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       // A run without rules and one whose rules text is empty give the same state, and neither
       // gets a line.
       s.Rules = run.Rules ? run.Rules->Text() : std::string();
     },
     [](const TConversionState& s) { return s.Rules.empty(); }},
    {"text-eol", [](const TConversionState&, TStateLines& line) { line.Text("1"); },
     [](TLineReader& line, TConversionState& s) { s.TextEol = line.Raw() == "1"; },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.TextEol == now.TextEol) return std::string();
       return WithOrWithout(was.TextEol, "--text-eol");
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.TextEol = run.Settings.TextEol;
     },
     [](const TConversionState& s) { return !s.TextEol; }},
    {"lfs-threshold",
     [](const TConversionState& s, TStateLines& line) {
       line.Number(static_cast<std::int64_t>(s.LfsThreshold));
     },
     [](TLineReader& line, TConversionState& s) {
       s.LfsThreshold = static_cast<std::uint64_t>(line.Number(0, 999999999999));
     },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.LfsThreshold == now.LfsThreshold) return std::string();
       return "it was written with --lfs-threshold " + std::to_string(was.LfsThreshold) + ", not " +
              std::to_string(now.LfsThreshold) + " (0: none)";
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.LfsThreshold = run.Settings.LfsThreshold;
     },
     [](const TConversionState& s) { return s.LfsThreshold == 0; }},
    {"lfs",
     [](const TConversionState& s, TStateLines& line) {
       // One field for each glob, so a glob with a space in it stays one glob when read back.
       for (const std::string& glob : s.LfsPatterns) line.Text(glob);
     },
     [](TLineReader& line, TConversionState& s) {
       while (line.More()) s.LfsPatterns.push_back(line.Text());
     },
     [](const TConversionState& was, const TConversionState& now) {
       // The lists are compared in order, so the same globs given in another order count as a
       // difference.
       if (was.LfsPatterns == now.LfsPatterns) return std::string();
       const auto list = [](const std::vector<std::string>& globs) {
         std::string text;
         for (const std::string& glob : globs) {
           // Appended piece by piece: GCC 12 mistakes a prepended literal for an overlap.
           if (!text.empty()) text += ' ';
           // Quoted one by one, since the globs are joined by spaces and a glob may hold a space
           // itself.
           text += QuotedText(glob);
         }
         return text.empty() ? std::string("none") : text;
       };
       return "it was written with the --lfs globs " + list(was.LfsPatterns) + ", not " +
              list(now.LfsPatterns);
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.LfsPatterns = run.Settings.LfsPatterns;
     },
     [](const TConversionState& s) { return s.LfsPatterns.empty(); }},
    {"gitattributes",
     [](const TConversionState& s, TStateLines& line) { line.Text(s.GitAttributesFile); },
     [](TLineReader& line, TConversionState& s) { s.GitAttributesFile = line.Text(); },
     [](const TConversionState& was, const TConversionState& now) {
       return TextDifference("--gitattributes", was.GitAttributesFile, now.GitAttributesFile);
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.GitAttributesFile = run.Settings.GitAttributesFile;
     },
     [](const TConversionState& s) { return s.GitAttributesFile.empty(); }},
    {"gitignore", [](const TConversionState& s, TStateLines& line) { line.Text(s.GitIgnoreFile); },
     [](TLineReader& line, TConversionState& s) { s.GitIgnoreFile = line.Text(); },
     [](const TConversionState& was, const TConversionState& now) {
       return TextDifference("--gitignore", was.GitIgnoreFile, now.GitIgnoreFile);
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       s.GitIgnoreFile = run.Settings.GitIgnoreFile;
     },
     [](const TConversionState& s) { return s.GitIgnoreFile.empty(); }},
    // The zone, then each user's own as pairs of fields; no line for UTC and no users' zones,
    // so that a state of a run without zones reads as it did.
    {"time-zone",
     [](const TConversionState& s, TStateLines& line) {
       // The run's zone must come first, as Read takes the first field for it and the rest as
       // pairs: UTC, ann, Europe/Paris gives the zone UTC and one user with a zone. It is written
       // even when it is UTC if some user has a zone.
       line.Text(s.TimeZone);
       for (const auto& [user, zone] : s.AuthorZones) line.Text(user).Text(zone);
     },
     [](TLineReader& line, TConversionState& s) {
       s.TimeZone = line.Text();
       while (line.More()) {
         // The user is taken into a variable first. In an assignment the right side is evaluated
         // before the left, so reading both in one statement would swap user and zone.
         std::string user = line.Text();
         s.AuthorZones[std::move(user)] = line.Text();
       }
     },
     [](const TConversionState& was, const TConversionState& now) {
       // The users' zones are compared only once the run's own zone agrees, so a change of both is
       // reported as one of --time-zone.
       if (was.TimeZone != now.TimeZone) {
         return "it was written with --time-zone " + was.TimeZone + ", not " + now.TimeZone;
       }
       return AuthorZonesDifference(was.AuthorZones, now.AuthorZones);
     },
     [](const TRootList&, const TRunContext& run, TConversionState& s) {
       // Taken from the zones the run resolved rather than from the option's text, so the names
       // compared are those the zones go by.
       s.TimeZone = run.Zones.Run().Name();
       s.AuthorZones = run.Zones.AuthorZoneNames();
     },
     [](const TConversionState& s) { return s.TimeZone == "UTC" && s.AuthorZones.empty(); }},
}};

}  // namespace

// The span points into the table above, which lives as long as the program, so callers may keep
// it.
std::span<const TStateSetting> StateSettings() { return kSettings; }

const TStateSetting* FindStateSetting(std::string_view kind) {
  for (const TStateSetting& setting : kSettings) {
    if (setting.Kind == kind) return &setting;
  }
  // Null is an ordinary answer, not an error: the reader of the state text uses it to tell a
  // settings line from a history line.
  return nullptr;
}

// Take runs for every entry, also for those whose line would be omitted. The revisions, files and
// labels stay empty, so the result is meant for SettingsDifference and not for == with a full
// state.
TConversionState RunSettingsState(const TRootList& roots, const TRunContext& run) {
  TConversionState state;
  for (const TStateSetting& setting : kSettings) setting.Take(roots, run, state);
  return state;
}

// Compares through the table alone and ignores the history in both states. A setting whose line
// was omitted takes part with its default: an old state without a rules line against a run with
// rules gives "it was written without --rules".
std::string SettingsDifference(const TConversionState& was, const TConversionState& now) {
  for (const TStateSetting& setting : kSettings) {
    // Stops at the first difference: if both the roots and the format changed, only the roots are
    // named.
    if (std::string difference = setting.Difference(was, now); !difference.empty()) {
      return difference;
    }
  }
  return "";
}

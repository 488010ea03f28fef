/*
 * Keeps the settings that a state file records in one table, each row with its kind and the
 * functions that write, read, compare and take it, and for the time zone a test for leaving its
 * line out. RunSettingsState fills a state from the current run through the rows, and
 * SettingsDifference compares two states through them and returns the first refusal text. A new
 * row is thus taken, compared and found by its kind without a change to the functions at the end.
 */
#include "model/StateSettings.h"

#include <array>
#include <set>

#include "model/QuotedText.h"
#include "platform/Text.h"

namespace {

// The ids 3 and 7 give "3, 7"; an empty list gives "none", so that the message shows no gap.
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
  // Keys are upper-cased, and the spelling is kept beside the zone for the message. Of two
  // spellings of one user emplace keeps the first in map order: "JDOE" comes before "jdoe", so its
  // zone counts.
  const auto folded = [](const std::map<std::string, std::string>& zones) {
    TFolded byUpper;
    for (const auto& [user, zone] : zones)
      byUpper.emplace(platform::UpperCase(user), std::pair{user, zone});
    return byUpper;
  };
  const TFolded before = folded(was);
  const TFolded after = folded(now);
  // The users of both sides, so that one who gained a zone is found as well as one who lost it;
  // the sorted set fixes which of several is reported.
  std::set<std::string> users;
  for (const auto& entry : before) users.insert(entry.first);
  for (const auto& entry : after) users.insert(entry.first);
  for (const std::string& upper : users) {
    const auto b = before.find(upper);
    const auto a = after.find(upper);
    // A user without an entry counts as "none": Europe/Berlin before and no entry now reads "the
    // zone Europe/Berlin, not none".
    const std::string wasZone = b == before.end() ? "none" : b->second.second;
    const std::string nowZone = a == after.end() ? "none" : a->second.second;
    if (wasZone != nowZone) {
      // Each name in the set came from one of the maps, so `a` can be dereferenced where `b` is
      // the end.
      const std::string& user = b != before.end() ? b->second.first : a->second.first;
      return "authormap.txt gave the user " + user + " the zone " + wasZone + ", not " + nowZone +
             " (none: the zone of --time-zone)";
    }
  }
  return std::string();
}

// The reader of the "format" row accepts just these two words, so a change here has to be made
// there too.
const char* FormatName(TOutputFormat format) {
  return format == TOutputFormat::GitFastImport ? "git" : "svn";
}

// The order of the rows decides which difference is reported first. The array's size has to equal
// their number: a larger one would add empty rows, whose functions the loops below would call.
const std::array<TStateSetting, 5> kSettings = {{
    {"roots",
     [](const TConversionState& s, TStateLines& line) {
       for (std::uint32_t id : s.RootIDs) line.Number(id);
     },
     [](TLineReader& line, TConversionState& s) {
       while (line.More()) s.RootIDs.push_back(line.ID());
     },
     [](const TConversionState& was, const TConversionState& now) {
       // The order counts: roots 3, 7 differ from roots 7, 3.
       if (was.RootIDs == now.RootIDs) return std::string();
       return "it was written for the roots " + IDList(was.RootIDs) + ", not " +
              IDList(now.RootIDs);
     },
     [](const TCallbackData& data, TConversionState& s) { s.RootIDs = data.RootIDs; }, nullptr},
    {"format",
     [](const TConversionState& s, TStateLines& line) { line.Text(FormatName(s.Format)); },
     [](TLineReader& line, TConversionState& s) {
       const std::string format = line.Text();
       // Checked before the assignment, which takes every word but "git" for the dump.
       if (format != "svn" && format != "git")
         throw StateFileError("unknown format " + QuotedText(format));
       s.Format = format == "git" ? TOutputFormat::GitFastImport : TOutputFormat::SvnDump;
     },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.Format == now.Format) return std::string();
       return std::string("it was written for --format ") + FormatName(was.Format) + ", not " +
              FormatName(now.Format);
     },
     [](const TCallbackData& data, TConversionState& s) { s.Format = data.Settings.Format; },
     nullptr},
    {"max-gap", [](const TConversionState& s, TStateLines& line) { line.Number(s.MaxGapSeconds); },
     [](TLineReader& line, TConversionState& s) { s.MaxGapSeconds = line.Int(); },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.MaxGapSeconds == now.MaxGapSeconds) return std::string();
       return "it was written with --max-gap " + std::to_string(was.MaxGapSeconds) + ", not " +
              std::to_string(now.MaxGapSeconds) + " (0: none)";
     },
     [](const TCallbackData& data, TConversionState& s) {
       s.MaxGapSeconds = data.Settings.MaxGapSeconds;
     },
     nullptr},
    {"root-folders",
     [](const TConversionState& s, TStateLines& line) { line.Text(s.RootFolders ? "1" : "0"); },
     [](TLineReader& line, TConversionState& s) { s.RootFolders = line.Raw() == "1"; },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.RootFolders == now.RootFolders) return std::string();
       return std::string("it was written ") + (was.RootFolders ? "with" : "without") +
              " --root-folders";
     },
     [](const TCallbackData& data, TConversionState& s) {
       s.RootFolders = data.Settings.RootFolders;
     },
     nullptr},
    // The zone, then each user's own as pairs of fields; no line for UTC and no users' zones,
    // so that a state of a run without zones reads as it did.
    {"time-zone",
     [](const TConversionState& s, TStateLines& line) {
       line.Text(s.TimeZone);
       // Each user is followed by his zone; the reader relies on whole pairs.
       for (const auto& [user, zone] : s.AuthorZones) line.Text(user).Text(zone);
     },
     [](TLineReader& line, TConversionState& s) {
       s.TimeZone = line.Text();
       while (line.More()) {
         // Read in a statement of its own: in an assignment the right side is evaluated first, so
         // reading both in one would take the zone's field for the user.
         std::string user = line.Text();
         s.AuthorZones[std::move(user)] = line.Text();
       }
     },
     [](const TConversionState& was, const TConversionState& now) {
       // The run's zone is compared first; the users' zones are looked at only when it is the
       // same.
       if (was.TimeZone != now.TimeZone) {
         return "it was written with --time-zone " + was.TimeZone + ", not " + now.TimeZone;
       }
       return AuthorZonesDifference(was.AuthorZones, now.AuthorZones);
     },
     [](const TCallbackData& data, TConversionState& s) {
       // Taken from the zones found for the run, not from Settings.TimeZone, which is empty for
       // UTC while the test for leaving the line out compares with "UTC".
       s.TimeZone = data.Zones.Run().Name();
       s.AuthorZones = data.Zones.AuthorZoneNames();
     },
     [](const TConversionState& s) { return s.TimeZone == "UTC" && s.AuthorZones.empty(); }},
}};

}  // namespace

// The span views the constant table, so it stays valid after the call.
std::span<const TStateSetting> StateSettings() { return kSettings; }

// Kinds are compared exactly, letter case included; null for a kind without a row, which the
// caller has to check.
const TStateSetting* FindStateSetting(std::string_view kind) {
  for (const TStateSetting& setting : kSettings) {
    if (setting.Kind == kind) return &setting;
  }
  return nullptr;
}

TConversionState RunSettingsState(const TCallbackData& data) {
  // Only the fields that the rows take are filled; the others keep their defaults.
  TConversionState state;
  for (const TStateSetting& setting : kSettings) setting.Take(data, state);
  return state;
}

std::string SettingsDifference(const TConversionState& was, const TConversionState& now) {
  // Stops at the first difference: when roots and format both differ, the message names the roots
  // alone.
  for (const TStateSetting& setting : kSettings) {
    if (std::string difference = setting.Difference(was, now); !difference.empty()) {
      return difference;
    }
  }
  return "";
}

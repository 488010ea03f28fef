#include "model/StateSettings.h"

#include <array>

#include "model/QuotedText.h"

namespace {

std::string IDList(const std::vector<std::uint32_t>& ids) {
  std::string text;
  for (std::uint32_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return text.empty() ? "none" : text;
}

const char* FormatName(TOutputFormat format) {
  return format == TOutputFormat::GitFastImport ? "git" : "svn";
}

const std::array<TStateSetting, 4> kSettings = {{
    {"roots",
     [](const TConversionState& s, TStateLines& line) {
       for (std::uint32_t id : s.RootIDs) line.Number(id);
     },
     [](TLineReader& line, TConversionState& s) {
       while (line.More()) s.RootIDs.push_back(line.ID());
     },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.RootIDs == now.RootIDs) return std::string();
       return "it was written for the roots " + IDList(was.RootIDs) + ", not " +
              IDList(now.RootIDs);
     },
     [](const TCallbackData& data, TConversionState& s) { s.RootIDs = data.RootIDs; }},
    {"format",
     [](const TConversionState& s, TStateLines& line) { line.Text(FormatName(s.Format)); },
     [](TLineReader& line, TConversionState& s) {
       const std::string format = line.Text();
       if (format != "svn" && format != "git")
         throw StateFileError("unknown format " + QuotedText(format));
       s.Format = format == "git" ? TOutputFormat::GitFastImport : TOutputFormat::SvnDump;
     },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.Format == now.Format) return std::string();
       return std::string("it was written for --format ") + FormatName(was.Format) + ", not " +
              FormatName(now.Format);
     },
     [](const TCallbackData& data, TConversionState& s) { s.Format = data.Settings.Format; }},
    {"max-gap", [](const TConversionState& s, TStateLines& line) { line.Number(s.MaxGapSeconds); },
     [](TLineReader& line, TConversionState& s) { s.MaxGapSeconds = line.Int(); },
     [](const TConversionState& was, const TConversionState& now) {
       if (was.MaxGapSeconds == now.MaxGapSeconds) return std::string();
       return "it was written with --max-gap " + std::to_string(was.MaxGapSeconds) + ", not " +
              std::to_string(now.MaxGapSeconds) + " (0: none)";
     },
     [](const TCallbackData& data, TConversionState& s) {
       s.MaxGapSeconds = data.Settings.MaxGapSeconds;
     }},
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
     }},
}};

}  // namespace

std::span<const TStateSetting> StateSettings() { return kSettings; }

const TStateSetting* FindStateSetting(std::string_view kind) {
  for (const TStateSetting& setting : kSettings) {
    if (setting.Kind == kind) return &setting;
  }
  return nullptr;
}

TConversionState RunSettingsState(const TCallbackData& data) {
  TConversionState state;
  for (const TStateSetting& setting : kSettings) setting.Take(data, state);
  return state;
}

std::string SettingsDifference(const TConversionState& was, const TConversionState& now) {
  for (const TStateSetting& setting : kSettings) {
    if (std::string difference = setting.Difference(was, now); !difference.empty()) {
      return difference;
    }
  }
  return "";
}

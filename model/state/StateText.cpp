/*
 * Turns a conversion state into lines of text and back, and saves that text to a file. StateText
 * writes the version line, the settings from their table, the history and last an end line with a
 * checksum. ReadStateText checks the version and the checksum before it parses any record, then
 * offers each line to the settings reader and next to the history reader. ReadStateSettings parses
 * only the leading settings of a text that may be cut short. Writer and readers share no list of
 * fields for the history, so StateText and ReadHistoryLine must change together.
 */
#include "model/state/StateText.h"

#include <cstdio>

#include "model/base/QuotedText.h"
#include "model/state/StateLines.h"
#include "model/state/StateSettings.h"
#include "model/sums/Crc32.h"
#include "platform/Files.h"

namespace {

constexpr std::string_view kVersionLine = "Varnel conversion state 1";
// Tells a foreign file from a state of another version: a line with this start and another number
// passes the first test and fails the later one.
constexpr std::string_view kStatePrefix = "Varnel conversion state ";

std::string CrcText(std::string_view bytes) {
  TCrc32 crc;
  crc.Update(bytes.data(), bytes.size());
  // Eight digits and the closing null. The zero padding keeps the width fixed, so 0x1a2b becomes
  // "00001a2b"; the end line is compared as text.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc.Value()));
  return text;
}

// Unknown would come out as "other" here, so StateText writes no line for it.
const char* ClientCrcName(TClientCrc crc) { return crc == TClientCrc::Crc32 ? "crc-32" : "other"; }

// Checked to be ours and of this version. Throws StateFileError.
void CheckVersionLine(std::string_view line) {
  if (!line.starts_with(kStatePrefix)) throw StateFileError("it is not a state file of Varnel");
  // Tested before the general mismatch, which would catch this line too but give a less helpful
  // message. The caller cuts at the LF, so the CR is still the last character.
  if (line.size() == kVersionLine.size() + 1 && line.starts_with(kVersionLine) &&
      line.back() == '\r') {
    throw StateFileError(
        "it has CR LF line ends (was it converted by a text editor or a transfer?); a state file "
        "ends its lines in LF alone");
  }
  if (line != kVersionLine) {
    // Only its start: a file that is not ours may have a very long first line.
    const std::string shown =
        line.size() > 80 ? QuotedText(line.substr(0, 80)) + "..." : QuotedText(line);
    throw StateFileError("its version line " + shown + " is not the one this version reads (\"" +
                         std::string(kVersionLine) + "\")");
  }
}

// The lines between the version line and the end line of a state text: checked to be ours,
// of this version and whole first. Throws StateFileError.
std::string_view StateLines(const std::string& text) {
  const std::size_t firstEnd = text.find('\n');
  CheckVersionLine(std::string_view(text).substr(0, firstEnd));
  const std::string_view whole(text);
  const std::size_t endLine = text.rfind("end\t");
  // The order of the tests matters: only after endLine is known to lie beyond firstEnd may the
  // character before it be read. Without any LF firstEnd is npos, and the second test refuses the
  // text. The last test compares everything from the end line on, so extra bytes after it are
  // refused as well. The checksum covers the version line and runs up to the LF before the end
  // line.
  if (endLine == std::string::npos || endLine <= firstEnd || text[endLine - 1] != '\n' ||
      whole.substr(endLine) != "end\t" + CrcText(whole.substr(0, endLine)) + "\n") {
    throw StateFileError("it is damaged: its end line is missing or its checksum differs");
  }
  // With firstEnd 1 and endLine 10 this is the 8 characters from 2 to 9. It is empty or ends in
  // LF, which ReadStateText's loop relies on.
  return whole.substr(firstEnd + 1, endLine - firstEnd - 1);
}

// Reads a line of the roots and options into `state`; false for a line of another kind.
bool ReadSettingsLine(std::string_view kind, TLineReader& f, TConversionState& state) {
  const TStateSetting* setting = FindStateSetting(kind);
  if (setting == nullptr) return false;
  setting->Read(f, state);
  return true;
}

// Reads a line of what was written into `state`; false for a line of another kind.
bool ReadHistoryLine(std::string_view kind, TLineReader& f, TConversionState& state) {
  // The kinds of many lines first.
  if (kind == "file-revision") {
    // A file revision's line does not name its file: it belongs to the latest file line above it,
    // so the order of lines carries meaning.
    if (state.Files.empty()) throw StateFileError("a file revision before any file");
    TStateFileRevision& r = state.Files.back().Revisions.emplace_back();
    r.ID = f.ID();
    r.Timestamp = f.Time();
    r.Size = f.Int();
    r.CRC = f.Int();
    r.Author = f.Text();
    r.Comments = f.Text();
  } else if (kind == "revision") {
    TStateRevision& r = state.Revisions.emplace_back();
    r.Number = f.Int();
    r.Tag = f.Raw() == "tag";
    r.Time = f.Time();
  } else if (kind == "added") {
    state.AddedPaths.push_back(f.Text());
  } else if (kind == "file") {
    TStateFile& file = state.Files.emplace_back();
    file.ID = f.ID();
    while (f.More()) file.Paths.push_back(f.Text());
  } else if (kind == "last") {
    state.LastNumber = f.Int();
    state.LastGroup = f.Int();
  } else if (kind == "redirect") {
    // Read ahead of the call, because the order in which two arguments are evaluated is not fixed
    // and the paths could change places.
    std::string from = f.Text();
    state.Redirects.emplace_back(std::move(from), f.Text());
  } else if (kind == "label") {
    TStateLabel& l = state.Labels.emplace_back();
    l.ID = f.ID();
    l.Timestamp = f.Time();
    // The fields stand in the order StateText writes them, tag names before the label's name,
    // which is not the order in TStateLabel.
    l.TagName = f.Text();
    l.WrittenName = f.Text();
    l.Name = f.Text();
  } else if (kind == "author" || kind == "mime-type") {
    // The key must be read in its own statement: the right side of the assignment is evaluated
    // before the index, and would otherwise take the key's field as the value.
    std::string name = f.Text();
    (kind == "author" ? state.Authors : state.MimeTypes)[std::move(name)] = f.Text();
  } else if (kind == "lfs-by-size") {
    state.LfsBySize.push_back(f.Text());
  } else if (kind == "meta-path") {
    std::string path = f.Text();
    state.MetaParts.PathAttributes[std::move(path)] = f.Text();
  } else if (kind == "meta-text") {
    const std::string which = f.Text();
    TMetaFileParts& meta = state.MetaParts;
    // Points at the optional to fill. An empty text still sets it, so a text that is empty stays
    // distinct from one that is absent.
    std::optional<std::string>* text = which == "history-attributes"   ? &meta.HistoryAttributes
                                       : which == "history-ignore"     ? &meta.HistoryIgnore
                                       : which == "written-attributes" ? &meta.WrittenAttributes
                                       : which == "written-ignore"     ? &meta.WrittenIgnore
                                                                       : nullptr;
    if (text == nullptr) throw StateFileError("unknown meta text " + QuotedText(which));
    *text = f.Text();
  } else if (kind == "client-crc") {
    const std::string_view crc = f.Raw();
    if (crc != ClientCrcName(TClientCrc::Crc32) && crc != ClientCrcName(TClientCrc::Other)) {
      throw StateFileError("unknown client CRC " + QuotedText(crc));
    }
    state.ClientCrc =
        crc == ClientCrcName(TClientCrc::Crc32) ? TClientCrc::Crc32 : TClientCrc::Other;
  } else {
    // Leaves the refusal to ReadStateText, which knows the line number.
    return false;
  }
  return true;
}

}  // namespace

std::string StateText(const TConversionState& state) {
  TStateLines lines;
  lines.Begin(kVersionLine).End();
  for (const TStateSetting& setting : StateSettings()) {
    if (setting.Omitted && setting.Omitted(state)) continue;
    // Begin opens the line with its kind and Write adds only the fields; the End below closes it
    // for each setting.
    setting.Write(state, lines.Begin(setting.Kind));
    lines.End();
  }
  // Written for every state and right after the settings, so ReadStateSettings has a line at which
  // it can stop.
  lines.Begin("last").Number(state.LastNumber).Number(state.LastGroup).End();
  // Only once learned: a state of a run without --verify reads as it did.
  if (state.ClientCrc != TClientCrc::Unknown) {
    lines.Begin("client-crc").Text(ClientCrcName(state.ClientCrc)).End();
  }
  for (const TStateRevision& r : state.Revisions) {
    lines.Begin("revision").Number(r.Number).Text(r.Tag ? "tag" : "group");
    lines.Number(r.Time.ClientValue()).End();
  }
  for (const std::string& path : state.AddedPaths) lines.Begin("added").Text(path).End();
  for (const auto& [from, to] : state.Redirects) lines.Begin("redirect").Text(from).Text(to).End();
  for (const TStateFile& file : state.Files) {
    // Must come before the file's revisions, which are read into the latest file.
    lines.Begin("file").Number(file.ID);
    for (const std::string& path : file.Paths) lines.Text(path);
    lines.End();
    for (const TStateFileRevision& r : file.Revisions) {
      lines.Begin("file-revision").Number(r.ID).Number(r.Timestamp.ClientValue());
      lines.Number(r.Size).Number(r.CRC).Text(r.Author).Text(r.Comments).End();
    }
  }
  for (const TStateLabel& l : state.Labels) {
    lines.Begin("label").Number(l.ID).Number(l.Timestamp.ClientValue());
    lines.Text(l.TagName).Text(l.WrittenName).Text(l.Name).End();
  }
  for (const auto& [user, author] : state.Authors) {
    lines.Begin("author").Text(user).Text(author).End();
  }
  for (const auto& [extension, type] : state.MimeTypes) {
    lines.Begin("mime-type").Text(extension).Text(type).End();
  }
  // What the stored forms and the Git meta files carry over to an update; none without them.
  for (const std::string& path : state.LfsBySize) lines.Begin("lfs-by-size").Text(path).End();
  const TMetaFileParts& meta = state.MetaParts;
  for (const auto& [path, attributes] : meta.PathAttributes) {
    lines.Begin("meta-path").Text(path).Text(attributes).End();
  }
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"history-attributes", &meta.HistoryAttributes},
      {"history-ignore", &meta.HistoryIgnore},
      {"written-attributes", &meta.WrittenAttributes},
      {"written-ignore", &meta.WrittenIgnore}};
  for (const auto& [which, text] : texts) {
    if (*text) lines.Begin("meta-text").Text(which).Text(**text).End();
  }
  // A reference to the writer's own buffer, so the end line added below shows up in it. The
  // checksum has to be taken before that line is begun, as it covers only what precedes it.
  std::string& text = lines.Whole();
  const std::string crc = CrcText(text);
  lines.Begin("end").Text(crc).End();
  // A returned reference would be copied; the move is fine because `lines` ends with this
  // function.
  return std::move(text);
}

TConversionState ReadStateText(const std::string& text) {
  const std::string_view lines = StateLines(text);
  TConversionState state;
  bool sawRoots = false;
  // The version line is line 1.
  std::size_t lineNumber = 2;
  for (std::size_t start = 0; start < lines.size(); ++lineNumber) {
    // Finds an LF for every line, since StateLines has made sure that the block ends in one.
    const std::size_t end = lines.find('\n', start);
    TLineReader f(lines.substr(start, end - start), lineNumber);
    start = end + 1;
    const std::string_view kind = f.Raw();
    if (ReadSettingsLine(kind, f, state)) {
      sawRoots = sawRoots || kind == "roots";
    } else if (!ReadHistoryLine(kind, f, state)) {
      throw StateFileError("line " + std::to_string(lineNumber) + " is of an unknown kind " +
                           QuotedText(kind));
    }
  }
  // Asks for a roots line, not for an ID in it.
  if (!sawRoots) throw StateFileError("it names no roots");
  return state;
}

std::optional<TConversionState> ReadStateSettings(std::string_view head) {
  std::size_t end = head.find('\n');
  // Without a line end, more is worth reading only while the head may yet be a version line.
  if (end == std::string_view::npos && head.size() <= kVersionLine.size()) return std::nullopt;
  // A head without an LF that is longer than the version line ends in an exception here, since no
  // such line can equal it.
  CheckVersionLine(head.substr(0, end));
  TConversionState state;
  bool sawRoots = false;
  for (std::size_t lineNumber = 2;; ++lineNumber) {
    const std::size_t start = end + 1;
    end = head.find('\n', start);
    // A cut line is not parsed, as its last field could look whole: a number 120 cut to 12 would
    // pass for a setting.
    if (end == std::string_view::npos) return std::nullopt;  // cut in the middle of the line
    TLineReader f(head.substr(start, end - start), lineNumber);
    const std::string_view kind = f.Raw();
    // The first line that is no setting ends the reading, whatever its kind; settings therefore
    // have to stand together at the top.
    if (!ReadSettingsLine(kind, f, state)) break;
    sawRoots = sawRoots || kind == "roots";
  }
  if (!sawRoots) throw StateFileError("it names no roots");
  return state;
}

void SaveStateFile(const std::string& path, const TConversionState& state) {
  const std::string temporary = path + ".new";
  try {
    {
      // The inner block ends the file object's life before the rename.
      platform::OutputFile file(temporary);
      const std::string text = StateText(state);
      file.Write(text.data(), text.size());
      file.Close();
    }
    platform::RenameOver(temporary, path);
  } catch (const platform::FileError&) {
    // No half-written state stays beside the old one.
    std::string ignored;
    // The deletion's own message is dropped, so that the caller gets the error that stopped the
    // save.
    platform::DeleteFileForced(temporary, ignored);
    throw;
  }
}

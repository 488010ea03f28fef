#include "model/ConversionState.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "model/CheckOut.h"
#include "model/ContentCheck.h"
#include "model/Crc32.h"
#include "model/Ordering.h"
#include "model/Plan.h"
#include "model/RevisionText.h"
#include "model/RunLog.h"
#include "model/TrunkPaths.h"
#include "platform/Files.h"

namespace {

constexpr const char* kVersionLine = "Varnel conversion state 1";
constexpr const char* kStatePrefix = "Varnel conversion state ";

// The escape of a character that a field cannot hold as it is; null for any other.
const char* EscapeOf(char c) {
  switch (c) {
    case '\t':
      return "%09";
    case '\n':
      return "%0A";
    case '\r':
      return "%0D";
    case '%':
      return "%25";
    default:
      return nullptr;
  }
}

// The characters EscapeOf escapes, by value: looked up per character of every field.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (const unsigned char c : {'\t', '\n', '\r', '%'}) escaped[c] = true;
  return escaped;
}();

void AppendEscaped(std::string& out, std::string_view text) {
  // Copied in runs between the characters to escape: most fields have none and go whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!kEscaped[static_cast<unsigned char>(text[i])]) continue;
    out.append(text.substr(run, i - run)).append(EscapeOf(text[i]));
    run = i + 1;
  }
  out.append(text.substr(run));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescaped(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) throw StateFileError("a broken escape in \"" + std::string(text) + "\"");
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string CrcText(std::string_view bytes) {
  TCrc32 crc;
  crc.Update(bytes.data(), bytes.size());
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(crc.Value()));
  return text;
}

std::string Number(std::int64_t value) { return std::to_string(value); }

const char* FormatName(TOutputFormat format) {
  return format == TOutputFormat::GitFastImport ? "git" : "svn";
}

// The state text as it is written: each line its kind, then its fields, each after a tab.
// Appended in place, without a string per field: the state of a long history has many.
class TStateLines {
 public:
  TStateLines& Begin(std::string_view kind) {
    text_ += kind;
    return *this;
  }
  TStateLines& Text(std::string_view field) {
    text_ += '\t';
    AppendEscaped(text_, field);
    return *this;
  }
  TStateLines& Number(std::int64_t value) {
    char field[24] = {'\t'};
    const auto end = std::to_chars(field + 1, field + sizeof field, value).ptr;
    text_.append(field, end);
    return *this;
  }
  void End() { text_ += '\n'; }

  std::string& Whole() { return text_; }

 private:
  std::string text_;
};

[[noreturn]] void ThrowNoNumber(std::string_view text) {
  throw StateFileError("\"" + std::string(text) + "\" is no number");
}

// One line of a state text, read field by field in place: no list of its fields is made, a
// number is read straight from the text, and only a text field becomes a string. The state of
// a long history has many lines.
class TLineReader {
 public:
  TLineReader(std::string_view line, std::size_t lineNumber)
      : rest_(line), lineNumber_(lineNumber) {}

  bool More() const { return more_; }

  // The next field as it stands; throws when the line has no more.
  std::string_view Raw() {
    if (!more_) ThrowShort();
    const std::size_t tab = rest_.find('\t');
    const std::string_view field = rest_.substr(0, tab);
    more_ = tab != std::string_view::npos;
    rest_.remove_prefix(more_ ? tab + 1 : rest_.size());
    return field;
  }
  std::string Text() { return Unescaped(Raw()); }
  std::int32_t Int() { return static_cast<std::int32_t>(Number(INT32_MIN, INT32_MAX)); }
  std::uint32_t ID() { return static_cast<std::uint32_t>(Number(0, UINT32_MAX)); }
  TPackedTime Time() { return TPackedTime(Int()); }

  // The next field as a number of at most 12 characters, a "-" first for one below 0; read
  // as it is scanned: a state has many.
  std::int64_t Number(std::int64_t minimum, std::int64_t maximum) {
    if (!more_) ThrowShort();
    const char* const begin = rest_.data();
    const char* const end = begin + rest_.size();
    const bool negative = begin != end && *begin == '-';
    const char* const digits = begin + (negative ? 1 : 0);
    const char* const limit = begin + std::min<std::size_t>(rest_.size(), 12);
    const char* at = digits;
    std::int64_t value = 0;
    for (unsigned digit; at < limit && (digit = static_cast<unsigned char>(*at) - 48u) <= 9; ++at) {
      value = value * 10 + digit;
    }
    if (at == digits || (at != end && *at != '\t')) ThrowNoNumber(Raw());
    if (negative) value = -value;
    if (value < minimum || value > maximum) {
      throw StateFileError(std::string(Raw()) + " is out of range");
    }
    more_ = at != end;
    rest_.remove_prefix(static_cast<std::size_t>(at - begin) + (more_ ? 1 : 0));
    return value;
  }

 private:
  [[noreturn]] void ThrowShort() const {
    throw StateFileError("line " + std::to_string(lineNumber_) + " is short");
  }

  std::string_view rest_;
  std::size_t lineNumber_;
  bool more_ = true;
};

std::string IDList(const std::vector<std::uint32_t>& ids) {
  std::string text;
  for (std::uint32_t id : ids) text += (text.empty() ? "" : ", ") + std::to_string(id);
  return text.empty() ? "none" : text;
}

// The folder path of a folder's files as the finished conversion has it; adds nothing.
std::string WrittenFolderPath(const TCallbackData& data, std::uint32_t folderId) {
  std::string path = PlannedFolderPath(data, folderId);
  // Each folder on the way may have been folded onto another spelling or renamed.
  std::string result;
  for (std::size_t start = 0, slash; (slash = path.find('/', start)) != std::string::npos;
       start = slash + 1) {
    result = data.AddedPaths.Resolve(result + path.substr(start, slash + 1 - start));
    const int index = data.AddedPaths.IndexOf(result);
    if (index >= 0) result = data.AddedPaths.At(index);
  }
  return result;
}

// The loaded file revisions looked up by ID, and those found marked: sorted, not hashed, for
// a history of many. An ID delivered twice (overlapping roots) finds the first delivered and
// marks every one.
class TRevisionsByID {
 public:
  explicit TRevisionsByID(const std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions)
      : revisions_(revisions), found_(revisions.size(), 0) {
    sorted_.reserve(revisions.size());
    for (std::uint32_t i = 0; i < revisions.size(); ++i) sorted_.push_back({revisions[i]->ID, i});
    std::sort(sorted_.begin(), sorted_.end());
  }

  // Null when absent.
  const TTCFileRevisionRecord* FindAndMark(std::uint32_t id) {
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(),
                               std::pair<std::uint32_t, std::uint32_t>{id, 0});
    if (at == sorted_.end() || at->first != id) return nullptr;
    const TTCFileRevisionRecord* first = revisions_[at->second].get();
    for (; at != sorted_.end() && at->first == id; ++at) found_[at->second] = 1;
    return first;
  }

  bool Marked(std::size_t position) const { return found_[position] != 0; }

 private:
  const std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted_;  // ID, position
  std::vector<char> found_;                                      // by position
};

// How the loaded record of a converted file revision differs from what the state holds; ""
// when it is as it was. `now` is null when the revision is gone. The texts are made only for
// a difference: the state of a long history holds many revisions.
std::string ConvertedRevisionDifference(const TStateFile& file, const TStateFileRevision& was,
                                        const TTCFileRevisionRecord* now) {
  const auto revisionText = [&] {
    return "the converted revision ID " + Number(was.ID) + " of file ID " + Number(file.ID) +
           (file.Paths.empty() ? "" : " (" + file.Paths.front() + ")");
  };
  if (now == nullptr || now->ParentID != file.ID) return revisionText() + " is gone";
  const auto changed = [&](const char* field, const std::string& from, const std::string& to) {
    return revisionText() + ": its " + field + " changed from \"" + from + "\" to \"" + to + "\"";
  };
  if (now->Author != was.Author) return changed("author", was.Author, now->Author);
  if (now->Comments != was.Comments) return changed("comment", was.Comments, now->Comments);
  if (now->Timestamp != was.Timestamp) {
    return changed("time", was.Timestamp.Text(), now->Timestamp.Text());
  }
  if (now->OriginalSize != was.Size) {
    return changed("size", Number(was.Size), Number(now->OriginalSize));
  }
  if (now->CRC != was.CRC) return changed("CRC", Number(was.CRC), Number(now->CRC));
  return "";
}

}  // namespace

std::string StateText(const TConversionState& state) {
  TStateLines lines;
  lines.Begin(kVersionLine).End();
  lines.Begin("roots");
  for (std::uint32_t id : state.RootIDs) lines.Number(id);
  lines.End();
  lines.Begin("format").Text(FormatName(state.Format)).End();
  lines.Begin("max-gap").Number(state.MaxGapSeconds).End();
  lines.Begin("root-folders").Text(state.RootFolders ? "1" : "0").End();
  lines.Begin("last").Number(state.LastNumber).Number(state.LastGroup).End();
  for (const TStateRevision& r : state.Revisions) {
    lines.Begin("revision").Number(r.Number).Text(r.Tag ? "tag" : "group");
    lines.Number(r.Time.ClientValue()).End();
  }
  for (const std::string& path : state.AddedPaths) lines.Begin("added").Text(path).End();
  for (const auto& [from, to] : state.Redirects) lines.Begin("redirect").Text(from).Text(to).End();
  for (const TStateFile& file : state.Files) {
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
  std::string& text = lines.Whole();
  const std::string crc = CrcText(text);
  lines.Begin("end").Text(crc).End();
  return std::move(text);
}

namespace {

// The lines between the version line and the end line of a state text: checked to be ours,
// of this version and whole first. Throws StateFileError.
void CheckVersionLine(std::string_view line) {
  if (!line.starts_with(kStatePrefix)) throw StateFileError("it is not a state file of Varnel");
  if (line != kVersionLine) {
    // Only its start: a file that is not ours may have a very long first line.
    const std::string shown =
        line.size() > 80 ? std::string(line.substr(0, 80)) + "..." : std::string(line);
    throw StateFileError("its version line \"" + shown +
                         "\" is not the one this version reads (\"" + kVersionLine + "\")");
  }
}

std::string_view StateLines(const std::string& text) {
  const std::size_t firstEnd = text.find('\n');
  CheckVersionLine(std::string_view(text).substr(0, firstEnd));
  const std::string_view whole(text);
  const std::size_t endLine = text.rfind("end\t");
  if (endLine == std::string::npos || endLine <= firstEnd || text[endLine - 1] != '\n' ||
      whole.substr(endLine) != "end\t" + CrcText(whole.substr(0, endLine)) + "\n") {
    throw StateFileError("it is damaged: its end line is missing or its checksum differs");
  }
  return whole.substr(firstEnd + 1, endLine - firstEnd - 1);
}

// Reads a line of the roots and options into `state`; false for a line of another kind.
bool ReadSettingsLine(std::string_view kind, TLineReader& f, TConversionState& state) {
  if (kind == "roots") {
    while (f.More()) state.RootIDs.push_back(f.ID());
  } else if (kind == "format") {
    const std::string format = f.Text();
    if (format != "svn" && format != "git") throw StateFileError("unknown format " + format);
    state.Format = format == "git" ? TOutputFormat::GitFastImport : TOutputFormat::SvnDump;
  } else if (kind == "max-gap") {
    state.MaxGapSeconds = f.Int();
  } else if (kind == "root-folders") {
    state.RootFolders = f.Raw() == "1";
  } else {
    return false;
  }
  return true;
}

// Reads a line of what was written into `state`; false for a line of another kind.
bool ReadHistoryLine(std::string_view kind, TLineReader& f, TConversionState& state) {
  // The kinds of many lines first.
  if (kind == "file-revision") {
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
    std::string from = f.Text();
    state.Redirects.emplace_back(std::move(from), f.Text());
  } else if (kind == "label") {
    TStateLabel& l = state.Labels.emplace_back();
    l.ID = f.ID();
    l.Timestamp = f.Time();
    l.TagName = f.Text();
    l.WrittenName = f.Text();
    l.Name = f.Text();
  } else {
    return false;
  }
  return true;
}

}  // namespace

TConversionState ReadStateText(const std::string& text) {
  const std::string_view lines = StateLines(text);
  TConversionState state;
  bool sawRoots = false;
  // The version line is line 1.
  std::size_t lineNumber = 2;
  for (std::size_t start = 0; start < lines.size(); ++lineNumber) {
    const std::size_t end = lines.find('\n', start);
    TLineReader f(lines.substr(start, end - start), lineNumber);
    start = end + 1;
    const std::string_view kind = f.Raw();
    if (ReadSettingsLine(kind, f, state)) {
      sawRoots = sawRoots || kind == "roots";
    } else if (!ReadHistoryLine(kind, f, state)) {
      throw StateFileError("line " + std::to_string(lineNumber) + " is of an unknown kind \"" +
                           std::string(kind) + "\"");
    }
  }
  if (!sawRoots) throw StateFileError("it names no roots");
  return state;
}

std::optional<TConversionState> ReadStateSettings(std::string_view head) {
  std::size_t end = head.find('\n');
  // Without a line end, more is worth reading only while the head may yet be a version line.
  if (end == std::string_view::npos && head.size() <= std::string_view(kVersionLine).size()) {
    return std::nullopt;
  }
  CheckVersionLine(head.substr(0, end));
  TConversionState state;
  bool sawRoots = false;
  for (std::size_t lineNumber = 2;; ++lineNumber) {
    const std::size_t start = end + 1;
    end = head.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;  // cut in the middle of the line
    TLineReader f(head.substr(start, end - start), lineNumber);
    const std::string_view kind = f.Raw();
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
      platform::OutputFile file(temporary);
      const std::string text = StateText(state);
      file.Write(text.data(), text.size());
      file.Close();
    }
    platform::RenameOver(temporary, path);
  } catch (const platform::FileError&) {
    // No half-written state stays beside the old one.
    std::string ignored;
    platform::DeleteFileForced(temporary, ignored);
    throw;
  }
}

std::string SettingsDifference(const TConversionState& state, const TCallbackData& data) {
  if (state.RootIDs != data.RootIDs) {
    return "it was written for the roots " + IDList(state.RootIDs) + ", not " +
           IDList(data.RootIDs);
  }
  if (state.Format != data.Settings.Format) {
    return std::string("it was written for --format ") + FormatName(state.Format) + ", not " +
           FormatName(data.Settings.Format);
  }
  if (state.MaxGapSeconds != data.Settings.MaxGapSeconds) {
    return "it was written with --max-gap " + Number(state.MaxGapSeconds) + ", not " +
           Number(data.Settings.MaxGapSeconds) + " (0: none)";
  }
  if (state.RootFolders != data.Settings.RootFolders) {
    return std::string("it was written ") + (state.RootFolders ? "with" : "without") +
           " --root-folders";
  }
  return "";
}

std::string PrepareUpdate(TCallbackData& data, const TConversionState& state) {
  TRevisionsByID loaded(data.FileRevisions);
  TPackedTime newest;
  bool any = false;
  for (const TStateFile& file : state.Files) {
    for (const TStateFileRevision& r : file.Revisions) {
      const std::string difference = ConvertedRevisionDifference(file, r, loaded.FindAndMark(r.ID));
      if (!difference.empty()) return difference;
      if (!any || r.Timestamp > newest) newest = r.Timestamp;
      any = true;
    }
  }

  // The converted ones out, the order of the rest kept.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < data.FileRevisions.size(); ++i) {
    if (loaded.Marked(i)) continue;
    if (kept != i) data.FileRevisions[kept] = std::move(data.FileRevisions[i]);
    ++kept;
  }
  data.FileRevisions.resize(kept);
  for (const auto& revision : data.FileRevisions) {
    if (!any || revision->Timestamp >= newest) continue;
    const TTCFileRecord* file = FindFileByID(data.Files, revision->ParentID);
    LogLine(data, 0,
            "File " + (file != nullptr ? file->Name + " " : std::string()) + "(ID " +
                Number(revision->ParentID) + "): the new revision " + revision->Name + " (ID " +
                Number(revision->ID) + ") is dated " + revision->Timestamp.Text() +
                ", before the last converted check-in of " + newest.Text() +
                "; it goes into the next new revision with its own date");
  }

  std::unordered_map<std::uint32_t, TTCLabelRecord*> labels;
  for (const auto& label : data.Labels) labels.emplace(label->ID, label.get());
  for (const TStateLabel& was : state.Labels) {
    const auto found = labels.find(was.ID);
    if (found == labels.end()) {
      LogLine(data, 0,
              "The converted label " + was.Name + " is deleted; its tag " + was.WrittenName +
                  " stays as converted");
      continue;
    }
    TTCLabelRecord& now = *found->second;
    if (now.Timestamp != was.Timestamp || now.Name != was.Name) {
      LogLine(data, 0,
              "The converted label " + was.Name + " was moved or renamed since (now " + now.Name +
                  " at " + now.Timestamp.Text() + "); its tag " + was.WrittenName +
                  " stays as converted");
    }
    now.Written = true;
  }
  return "";
}

void RestoreTrunk(TCallbackData& data, const TConversionState& state) {
  for (const std::string& path : state.AddedPaths) data.AddedPaths.Add(path);
  for (const auto& [from, to] : state.Redirects) data.AddedPaths.Redirect(from, to);
}

std::int32_t StateGroupAt(const TConversionState& state, TPackedTime time) {
  std::int32_t group = 0;
  for (const TStateRevision& r : state.Revisions) {
    if (r.Tag) continue;
    if (group != 0 && r.Time > time) break;
    group = r.Number;
  }
  return group;
}

std::vector<std::string> StateTagNames(const TConversionState& state, bool written) {
  std::vector<std::string> names;
  for (const TStateLabel& label : state.Labels) {
    names.push_back(written ? label.WrittenName : label.TagName);
  }
  return names;
}

bool RecordConversion(TConversionState& state, const TCallbackData& data,
                      const TConversionPlan& plan,
                      const std::map<std::int32_t, std::string>& writtenNames) {
  bool changed = state.RootIDs != data.RootIDs || state.Format != data.Settings.Format ||
                 state.MaxGapSeconds != data.Settings.MaxGapSeconds ||
                 state.RootFolders != data.Settings.RootFolders || !plan.Revisions().empty();
  state.RootIDs = data.RootIDs;
  state.Format = data.Settings.Format;
  state.MaxGapSeconds = data.Settings.MaxGapSeconds;
  state.RootFolders = data.Settings.RootFolders;

  std::unordered_map<std::uint32_t, std::size_t> files;
  for (std::size_t i = 0; i < state.Files.size(); ++i) files.emplace(state.Files[i].ID, i);
  for (const TPlannedRevision& planned : plan.Revisions()) {
    state.LastNumber = planned.Number;
    if (planned.IsTag()) {
      const TTCLabelRecord& label = *planned.Label;
      state.Revisions.push_back({planned.Number, true, label.Timestamp});
      const auto written = writtenNames.find(planned.Number);
      state.Labels.push_back({label.ID, label.Timestamp, label.Name, planned.TagName,
                              written == writtenNames.end() ? planned.TagName : written->second});
      continue;
    }
    state.LastGroup = planned.Number;
    state.Revisions.push_back(
        {planned.Number, false,
         data.FileRevisions[static_cast<std::size_t>(planned.First)]->Timestamp});
    for (int position = planned.First; position <= planned.Last; ++position) {
      const TTCFileRevisionRecord& r = *data.FileRevisions[static_cast<std::size_t>(position)];
      const auto [at, isNew] = files.emplace(r.ParentID, state.Files.size());
      if (isNew) state.Files.push_back({r.ParentID, {}, {}});
      std::vector<TStateFileRevision>& revisions = state.Files[at->second].Revisions;
      // Overlapping roots deliver a file's revisions twice; the conversion takes them once.
      if (std::any_of(revisions.begin(), revisions.end(),
                      [&](const TStateFileRevision& known) { return known.ID == r.ID; })) {
        continue;
      }
      revisions.push_back({r.ID, r.Timestamp, r.OriginalSize, r.CRC, r.Author, r.Comments});
    }
  }
  for (TStateFile& file : state.Files) {
    const TTCFileRecord* record = FindFileByID(data.Files, file.ID);
    if (record == nullptr) continue;
    const TFileNodePlace place =
        FindFileNodePlace(data, WrittenFolderPath(data, record->ParentID), record->Name);
    const std::string& path = place.Path;
    // A check-out that left no file of the file's name wrote it nowhere.
    if (!place.Added && std::find(file.Paths.begin(), file.Paths.end(), path) == file.Paths.end()) {
      file.Paths.push_back(path);
      changed = true;
    }
  }
  bool sameTrunk = state.AddedPaths.size() == static_cast<std::size_t>(data.AddedPaths.Count());
  for (std::size_t i = 0; sameTrunk && i < state.AddedPaths.size(); ++i) {
    sameTrunk = state.AddedPaths[i] == data.AddedPaths.At(static_cast<int>(i));
  }
  std::vector<std::pair<std::string, std::string>> redirects = data.AddedPaths.Redirects();
  if (!sameTrunk || redirects != state.Redirects) {
    state.AddedPaths.clear();
    for (int i = 0; i < data.AddedPaths.Count(); ++i) {
      state.AddedPaths.push_back(data.AddedPaths.At(i));
    }
    state.Redirects = std::move(redirects);
    changed = true;
  }
  return changed;
}

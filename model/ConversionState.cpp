#include "model/ConversionState.h"

#include <algorithm>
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

void AppendEscaped(std::string& out, std::string_view text) {
  // Copied in runs between the characters to escape: most fields have none and go whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (const char* escape = EscapeOf(text[i])) {
      out.append(text.substr(run, i - run)).append(escape);
      run = i + 1;
    }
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
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_ += '\t';
    text_.append(digits, end);
    return *this;
  }
  void End() { text_ += '\n'; }

  std::string& Whole() { return text_; }

 private:
  std::string text_;
};

// The fields of one line of a state text, unescaped. They are views into the text; only a
// line with an escape, which is rare, is copied, field by field.
class TLineFields {
 public:
  void Split(std::string_view line) {
    fields_.clear();
    for (std::size_t start = 0;;) {
      const std::size_t tab = line.find('\t', start);
      fields_.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (line.find('%') == std::string_view::npos) return;
    unescaped_.clear();
    for (const std::string_view field : fields_) unescaped_.push_back(Unescaped(field));
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = unescaped_[i];
  }

  std::size_t size() const { return fields_.size(); }
  std::string_view operator[](std::size_t i) const { return fields_[i]; }
  std::string Text(std::size_t i) const { return std::string(fields_[i]); }

 private:
  std::vector<std::string_view> fields_;
  std::vector<std::string> unescaped_;
};

std::int64_t ReadNumber(std::string_view text, std::int64_t minimum, std::int64_t maximum) {
  const auto quoted = [&] { return "\"" + std::string(text) + "\""; };
  std::int64_t value = 0;
  bool negative = false;
  std::size_t i = 0;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  if (i == text.size() || text.size() > 12) throw StateFileError(quoted() + " is no number");
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') throw StateFileError(quoted() + " is no number");
    value = value * 10 + (text[i] - '0');
  }
  if (negative) value = -value;
  if (value < minimum || value > maximum) {
    throw StateFileError(std::string(text) + " is out of range");
  }
  return value;
}
std::int32_t ReadInt(std::string_view text) {
  return static_cast<std::int32_t>(ReadNumber(text, INT32_MIN, INT32_MAX));
}
std::uint32_t ReadID(std::string_view text) {
  return static_cast<std::uint32_t>(ReadNumber(text, 0, UINT32_MAX));
}

TPackedTime ReadTime(std::string_view text) { return TPackedTime(ReadInt(text)); }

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

// The loaded file revisions looked up by ID: sorted, not hashed, for a history of many. Of an
// ID delivered twice (overlapping roots), the first delivered is found.
class TRevisionsByID {
 public:
  explicit TRevisionsByID(const std::vector<std::unique_ptr<TTCFileRevisionRecord>>& revisions) {
    sorted_.reserve(revisions.size());
    for (const auto& revision : revisions) sorted_.push_back(revision.get());
    std::stable_sort(sorted_.begin(), sorted_.end(), ByID);
  }

  // Null when absent.
  const TTCFileRevisionRecord* Find(std::uint32_t id) const {
    const auto found = std::lower_bound(
        sorted_.begin(), sorted_.end(), id,
        [](const TTCFileRevisionRecord* r, std::uint32_t wanted) { return r->ID < wanted; });
    return found != sorted_.end() && (*found)->ID == id ? *found : nullptr;
  }

 private:
  static bool ByID(const TTCFileRevisionRecord* a, const TTCFileRevisionRecord* b) {
    return a->ID < b->ID;
  }

  std::vector<const TTCFileRevisionRecord*> sorted_;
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

TConversionState ReadStateText(const std::string& text) {
  if (!text.starts_with(kStatePrefix)) throw StateFileError("it is not a state file of Varnel");
  const std::size_t firstEnd = text.find('\n');
  if (text.substr(0, firstEnd) != kVersionLine) {
    throw StateFileError("its version line \"" + text.substr(0, firstEnd) +
                         "\" is not the one this version reads (\"" + kVersionLine + "\")");
  }
  const std::string_view whole(text);
  const std::size_t endLine = text.rfind("end\t");
  if (endLine == std::string::npos || (endLine > 0 && text[endLine - 1] != '\n') ||
      whole.substr(endLine) != "end\t" + CrcText(whole.substr(0, endLine)) + "\n") {
    throw StateFileError("it is damaged: its end line is missing or its checksum differs");
  }
  TConversionState state;
  bool sawRoots = false;
  std::size_t lineNumber = 1;
  TLineFields f;
  for (std::size_t start = firstEnd + 1; start < endLine; ++lineNumber) {
    const std::size_t end = text.find('\n', start);
    f.Split(whole.substr(start, end - start));
    start = end + 1;
    const auto need = [&](std::size_t count) {
      if (f.size() < count) {
        throw StateFileError("line " + std::to_string(lineNumber + 1) + " is short");
      }
    };
    const std::string_view kind = f[0];
    if (kind == "roots") {
      for (std::size_t i = 1; i < f.size(); ++i) state.RootIDs.push_back(ReadID(f[i]));
      sawRoots = true;
    } else if (kind == "format") {
      need(2);
      if (f[1] != "svn" && f[1] != "git") throw StateFileError("unknown format " + f.Text(1));
      state.Format = f[1] == "git" ? TOutputFormat::GitFastImport : TOutputFormat::SvnDump;
    } else if (kind == "max-gap") {
      need(2);
      state.MaxGapSeconds = ReadInt(f[1]);
    } else if (kind == "root-folders") {
      need(2);
      state.RootFolders = f[1] == "1";
    } else if (kind == "last") {
      need(3);
      state.LastNumber = ReadInt(f[1]);
      state.LastGroup = ReadInt(f[2]);
    } else if (kind == "revision") {
      need(4);
      state.Revisions.push_back({ReadInt(f[1]), f[2] == "tag", ReadTime(f[3])});
    } else if (kind == "added") {
      need(2);
      state.AddedPaths.push_back(f.Text(1));
    } else if (kind == "redirect") {
      need(3);
      state.Redirects.emplace_back(f.Text(1), f.Text(2));
    } else if (kind == "file") {
      need(2);
      TStateFile& file = state.Files.emplace_back();
      file.ID = ReadID(f[1]);
      for (std::size_t i = 2; i < f.size(); ++i) file.Paths.push_back(f.Text(i));
    } else if (kind == "file-revision") {
      need(7);
      if (state.Files.empty()) throw StateFileError("a file revision before any file");
      state.Files.back().Revisions.push_back(
          {ReadID(f[1]), ReadTime(f[2]), ReadInt(f[3]), ReadInt(f[4]), f.Text(5), f.Text(6)});
    } else if (kind == "label") {
      need(6);
      state.Labels.push_back({ReadID(f[1]), ReadTime(f[2]), f.Text(5), f.Text(3), f.Text(4)});
    } else {
      throw StateFileError("line " + std::to_string(lineNumber + 1) + " is of an unknown kind \"" +
                           std::string(kind) + "\"");
    }
  }
  if (!sawRoots) throw StateFileError("it names no roots");
  return state;
}

TConversionState LoadStateFile(const std::string& path) {
  try {
    return ReadStateText(platform::ReadWholeFile(path));
  } catch (const StateFileError& e) {
    throw StateFileError("The state file " + path + " cannot be used: " + e.what());
  }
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
  const TRevisionsByID loaded(data.FileRevisions);
  std::vector<std::uint32_t> converted;
  TPackedTime newest;
  bool any = false;
  for (const TStateFile& file : state.Files) {
    for (const TStateFileRevision& r : file.Revisions) {
      const std::string difference = ConvertedRevisionDifference(file, r, loaded.Find(r.ID));
      if (!difference.empty()) return difference;
      converted.push_back(r.ID);
      if (!any || r.Timestamp > newest) newest = r.Timestamp;
      any = true;
    }
  }

  std::sort(converted.begin(), converted.end());
  std::erase_if(data.FileRevisions, [&](const std::unique_ptr<TTCFileRevisionRecord>& r) {
    return std::binary_search(converted.begin(), converted.end(), r->ID);
  });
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
  data.TrunkDirWritten = state.LastGroup > 0;
  data.TagsDirWritten = !state.Labels.empty();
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

void RecordConversion(TConversionState& state, const TCallbackData& data,
                      const TConversionPlan& plan,
                      const std::map<std::int32_t, std::string>& writtenNames) {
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
    }
  }
  state.AddedPaths.clear();
  for (int i = 0; i < data.AddedPaths.Count(); ++i) {
    state.AddedPaths.push_back(data.AddedPaths.At(i));
  }
  state.Redirects = data.AddedPaths.Redirects();
}

bool ConcludeConversion(TCallbackData& data, bool walked, const std::optional<TCheckOutArea>& area,
                        const TConversionPlan& plan, TConversionState* state,
                        const std::map<std::int32_t, std::string>& writtenNames) {
  const bool finished = walked && CheckOutsLeftTheirFiles(data, area);
  // A run whose check-outs disagreed with the client is no finished one to continue from.
  const bool checked = data.Check.Finish(data);
  if (finished && checked && !data.Aborted && state != nullptr) {
    if (!data.Settings.Update) *state = TConversionState();
    RecordConversion(*state, data, plan, writtenNames);
  }
  return finished && checked;
}

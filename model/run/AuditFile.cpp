#include "model/run/AuditFile.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "model/records/ClientTimes.h"
#include "model/records/Ordering.h"
#include "platform/Files.h"

const char kAuditHeader[] =
    "Kind\tID\tRevision ID\tName\tTC path\tAuthor\tTime\tOutput path or tag\tHeld in\tCopies\t"
    "Reported size\tReported CRC\tChecked-out size\tChecked-out CRC\tOutcome\n";
// With zones, the instant in UTC stands beside the client's own time.
const char kZonedAuditHeader[] =
    "Kind\tID\tRevision ID\tName\tTC path\tAuthor\tTime\tUTC\tOutput path or tag\tHeld in\t"
    "Copies\tReported size\tReported CRC\tChecked-out size\tChecked-out CRC\tOutcome\n";

namespace {

// With an option that chooses how contents are stored, two more columns say what the output
// holds for each file revision.
constexpr char kStoredColumns[] = "\tStored size\tStored as";

bool ChoosesForms(const TRunSettings& settings) {
  return settings.TextEol ||
         (settings.Format == TOutputFormat::GitFastImport && settings.UsesLfs());
}

std::string StoredAsText(const TRevisionResult& r) {
  switch (r.As) {
    case TStoredAs::LineEndsConverted:
      return "line ends converted";
    case TStoredAs::LfsPointer:
      return "LFS sha256:" + r.LfsOid;
    case TStoredAs::AsItIs:
      break;
  }
  return "as it is";
}

// One row of the table, its cells appended straight to the text: a row per file revision of
// a long history must not cost a string per cell.
class TRow {
 public:
  explicit TRow(std::string& out) : out_(out) {}

  // Tabs and line ends would break the table's rows apart; the backslash escapes them.
  TRow& Text(std::string_view text) {
    Next();
    for (const char c : text) {
      switch (c) {
        case '\\':
          out_ += "\\\\";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        default:
          out_ += c;
      }
    }
    return *this;
  }
  // A text of our own, which holds none of those.
  TRow& Plain(std::string_view text) {
    Next();
    out_ += text;
    return *this;
  }
  template <typename Integer>
  TRow& Number(Integer value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    return Plain(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  TRow& Empty(int count = 1) {
    for (int i = 0; i < count; ++i) Next();
    return *this;
  }
  void End() { out_ += '\n'; }

 private:
  void Next() {
    if (cells_++ > 0) out_ += '\t';
  }
  std::string& out_;
  int cells_ = 0;
};

// The Team Coherence path of each file, found once: its revisions' rows follow one another.
class TFilePaths {
 public:
  explicit TFilePaths(const TCallbackData& data) : data_(data) {}
  const std::string& Of(std::uint32_t fileId) {
    if (id_ != fileId) {
      const TTCFileRecord* file = FindFileByID(data_.Files, fileId);
      path_ = file ? TCPathOfFile(data_, data_, *file) : "";
      id_ = fileId;
    }
    return path_;
  }

 private:
  const TCallbackData& data_;
  std::optional<std::uint32_t> id_;  // whose path path_ is
  std::string path_;
};

// The columns of a file revision's row up to its time, the UTC one with zones: every row of a
// file revision has them alike.
void AppendRevisionColumns(TRow& row, const TCallbackData& data, TFilePaths& paths,
                           const TTCFileRevisionRecord& revision) {
  row.Plain("file revision")
      .Number(revision.ParentID)
      .Number(revision.ID)
      .Text(revision.Name)
      .Text(paths.Of(revision.ParentID))
      .Text(revision.Author)
      .Plain(revision.Timestamp.Text());
  if (data.Zones.Any()) row.Plain(UtcTextOf(revision));
}

void AppendRevisionRow(std::string& out, const TCallbackData& data, TFilePaths& paths,
                       const TTCFileRevisionRecord& revision) {
  const TRevisionResult* result = data.Check.ResultOf(revision);
  const TRevisionResult none;
  const TRevisionResult& r = result ? *result : none;
  const bool held =
      r.Outcome != TRevisionOutcome::NotReached && r.Outcome != TRevisionOutcome::CheckOutFailed;
  TRow row(out);
  AppendRevisionColumns(row, data, paths, revision);
  row.Text(r.OutputPath);
  if (held) {
    row.Number(r.Holder);
  } else {
    row.Empty();
  }
  row.Empty()
      .Number(static_cast<std::uint32_t>(revision.OriginalSize))
      .Plain(CrcText(static_cast<std::uint32_t>(revision.CRC)));
  if (r.CheckedOut) {
    row.Number(r.Size).Plain(CrcText(r.Crc));
  } else {
    row.Empty(2);
  }
  row.Plain(RevisionOutcomeText(r.Outcome));
  if (ChoosesForms(data.Settings)) {
    if (r.CheckedOut) {
      row.Number(r.StoredSize).Plain(StoredAsText(r));
    } else {
      row.Empty(2);
    }
  }
  row.End();
}

// "left out by rule 7": a rules file's line left the row's revision or label out.
std::string LeftOutText(int ruleLine) { return "left out by rule " + std::to_string(ruleLine); }

void AppendLeftOutRevisionRow(std::string& out, const TCallbackData& data, TFilePaths& paths,
                              const TLeftOut<TTCFileRevisionRecord>& left) {
  const TTCFileRevisionRecord& revision = *left.Item;
  TRow row(out);
  AppendRevisionColumns(row, data, paths, revision);
  row.Empty(3)
      .Number(static_cast<std::uint32_t>(revision.OriginalSize))
      .Plain(CrcText(static_cast<std::uint32_t>(revision.CRC)))
      .Empty(2)
      .Plain(LeftOutText(left.RuleLine));
  if (ChoosesForms(data.Settings)) row.Empty(2);
  row.End();
}

void AppendLabelRow(std::string& out, const TCallbackData& data, const TTCLabelRecord& label,
                    int leftOutBy = 0) {
  const TPlannedTag* tag = data.Check.TagOf(label);
  const bool earlier = tag != nullptr && tag->Earlier;
  const bool written = tag != nullptr && label.Written;
  const std::string outcome = leftOutBy != 0                ? LeftOutText(leftOutBy)
                              : earlier                     ? "converted earlier"
                              : written                     ? "written"
                              : tag && data.Settings.DryRun ? "planned"
                                                            : "not reached";
  TRow row(out);
  row.Plain("label")
      .Number(label.ID)
      .Empty()
      .Text(label.Name)
      .Empty(2)
      .Plain(label.Timestamp.Text());
  if (data.Zones.Any()) row.Plain(UtcTextOf(label));
  if (tag) {
    row.Text(tag->TagName);
  } else {
    row.Empty();
  }
  if (written || (tag && data.Settings.DryRun)) {
    row.Number(tag->Number);
  } else {
    row.Empty();
  }
  if (tag && tag->CopyFrom != 0) {
    row.Number(tag->CopyFrom);
  } else {
    row.Empty();
  }
  row.Empty(4).Plain(outcome);
  if (ChoosesForms(data.Settings)) row.Empty(2);
  row.End();
}

}  // namespace

std::string WriteAuditFile(const TCallbackData& data, const std::string& path) {
  const std::string temporary = path + ".tmp";
  try {
    platform::OutputFile file(temporary);
    std::string text = data.Zones.Any() ? kZonedAuditHeader : kAuditHeader;
    if (ChoosesForms(data.Settings)) text.insert(text.size() - 1, kStoredColumns);
    // Written in pieces: a history of many revisions would otherwise be held whole.
    const auto flushIfLarge = [&] {
      if (text.size() < (1 << 20)) return;
      file.Write(text.data(), text.size());
      text.clear();
    };
    // Roots that overlap load a file once for each: its revisions get one row all the same.
    std::unordered_set<std::uint64_t> listed;
    listed.reserve(data.FileRevisions.size());
    TFilePaths paths(data);
    for (const auto& revision : data.FileRevisions) {
      if (!listed.insert(std::uint64_t{revision->ParentID} << 32 | revision->ID).second) continue;
      AppendRevisionRow(text, data, paths, *revision);
      flushIfLarge();
    }
    for (const auto& left : data.LeftOutRevisions) {
      if (!listed.insert(std::uint64_t{left.Item->ParentID} << 32 | left.Item->ID).second) continue;
      AppendLeftOutRevisionRow(text, data, paths, left);
      flushIfLarge();
    }
    for (const auto& label : data.Labels) {
      AppendLabelRow(text, data, *label);
      flushIfLarge();
    }
    for (const auto& left : data.LeftOutLabels) {
      AppendLabelRow(text, data, *left.Item, left.RuleLine);
      flushIfLarge();
    }
    file.Write(text.data(), text.size());
    file.Close();
    platform::RenameOver(temporary, path);
  } catch (const platform::FileError& e) {
    std::string ignored;
    platform::DeleteFileForced(temporary, ignored);
    return std::string("The audit was not written: ") + e.what();
  }
  return "";
}

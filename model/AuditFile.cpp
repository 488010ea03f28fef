/*
 * Writes a tab-separated table of the conversion's outcome: a header, a row for each distinct file
 * revision, then a row for each label. Rows gather in a text buffer that goes out in pieces to a
 * temporary file, which takes the final name only once complete. The result is an empty string on
 * success and a message on a file error.
 */
#include "model/AuditFile.h"

#include <cstdio>
#include <unordered_set>

#include "model/Ordering.h"
#include "platform/Files.h"

// Both row builders must give 15 cells in this order, with "" where a column does not apply;
// nothing checks the count.
const char kAuditHeader[] =
    "Kind\tID\tRevision ID\tName\tTC path\tAuthor\tTime\tOutput path or tag\tHeld in\tCopies\t"
    "Reported size\tReported CRC\tChecked-out size\tChecked-out CRC\tOutcome\n";

namespace {

// Tabs and line ends would break the table's rows apart; the backslash escapes them.
std::string Cell(const std::string& text) {
  // Because the backslash is doubled too, a name holding a real tab stays distinct from one
  // holding a backslash and a "t".
  std::string cell;
  cell.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '\\':
        cell += "\\\\";
        break;
      case '\t':
        cell += "\\t";
        break;
      case '\n':
        cell += "\\n";
        break;
      case '\r':
        cell += "\\r";
        break;
      default:
        cell += c;
    }
  }
  return cell;
}

void AppendRow(std::string& out, std::initializer_list<std::string> cells) {
  bool first = true;
  for (const std::string& cell : cells) {
    if (!first) out += '\t';
    out += cell;
    first = false;
  }
  out += '\n';
}

void AppendRevisionRow(std::string& out, const TCallbackData& data,
                       const TTCFileRevisionRecord& revision) {
  const TTCFileRecord* file = FindFileByID(data.Files, revision.ParentID);
  const TRevisionResult* result = data.Check.ResultOf(revision);
  // Stands in for a revision without a recorded result, so that it still gets a row.
  const TRevisionResult none;
  const TRevisionResult& r = result ? *result : none;
  // The holder is shown only for a revision that was reached and checked out; otherwise the cell
  // stays empty.
  const bool held =
      r.Outcome != TRevisionOutcome::NotReached && r.Outcome != TRevisionOutcome::CheckOutFailed;
  AppendRow(
      out, {"file revision", std::to_string(revision.ParentID), std::to_string(revision.ID),
            Cell(revision.Name), Cell(file ? TCPathOfFile(data, *file) : ""), Cell(revision.Author),
            revision.Timestamp.Text(), Cell(r.OutputPath), held ? std::to_string(r.Holder) : "", "",
            std::to_string(static_cast<std::uint32_t>(revision.OriginalSize)),
            CrcText(static_cast<std::uint32_t>(revision.CRC)),
            r.CheckedOut ? std::to_string(r.Size) : "", r.CheckedOut ? CrcText(r.Crc) : "",
            RevisionOutcomeText(r.Outcome)});
}

void AppendLabelRow(std::string& out, const TCallbackData& data, const TTCLabelRecord& label) {
  // Null for a label without a planned tag: its row then has empty tag cells and "not reached".
  const TPlannedTag* tag = data.Check.TagOf(label);
  const bool written = tag != nullptr && label.Written;
  AppendRow(
      out, {"label", std::to_string(label.ID), "", Cell(label.Name), "", "", label.Timestamp.Text(),
            tag ? Cell(tag->TagName) : "", written ? std::to_string(tag->Number) : "",
            tag ? std::to_string(tag->CopyFrom) : "", "", "", "", "",
            written ? "written" : "not reached"});
}

}  // namespace

std::string WriteAuditFile(const TCallbackData& data, const std::string& path) {
  // Beside the target, so that an audit already at that path stays whole until the rename.
  const std::string temporary = path + ".tmp";
  try {
    platform::OutputFile file(temporary);
    std::string text = kAuditHeader;
    // Written in pieces: a history of many revisions would otherwise be held whole.
    const auto flushIfLarge = [&] {
      // Pieces go out from 1 MiB (1048576 bytes) on; what remains below that is written after the
      // loops.
      if (text.size() < (1 << 20)) return;
      file.Write(text.data(), text.size());
      text.clear();
    };
    // Roots that overlap load a file once for each: its revisions get one row all the same.
    std::unordered_set<std::uint64_t> listed;
    for (const auto& revision : data.FileRevisions) {
      // Parent ID in the upper 32 bits, revision ID in the lower: 2 and 5 give 8589934597. The
      // widening must come before the shift, or the parent's bits would be lost.
      if (!listed.insert(std::uint64_t{revision->ParentID} << 32 | revision->ID).second) continue;
      AppendRevisionRow(text, data, *revision);
      flushIfLarge();
    }
    for (const auto& label : data.Labels) {
      AppendLabelRow(text, data, *label);
      flushIfLarge();
    }
    file.Write(text.data(), text.size());
    // Closed before the rename, so that the final name never goes to a file still being written.
    file.Close();
    platform::RenameOver(temporary, path);
  } catch (const platform::FileError& e) {
    // The file object went out of scope with the try block, so it no longer holds the temporary
    // file here. A failed deletion is dropped in favour of the error that led here.
    std::string ignored;
    platform::DeleteFileForced(temporary, ignored);
    return std::string("The audit was not written: ") + e.what();
  }
  return "";
}

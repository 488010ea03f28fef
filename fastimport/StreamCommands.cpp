/*
 * Spells each fast-import command into the buffered output. A commit is WriteCommitHeader, its
 * file commands, then WriteCommitEnd; a tag names its commit by mark. Only paths are quoted here:
 * branch, identity and tag name go out as given, so callers must have made them valid.
 */
#include "fastimport/StreamCommands.h"

#include <string>

#include "fastimport/StreamText.h"

namespace {

void WriteDataHeader(platform::BufferedOutput& out, std::uint64_t size) {
  out.Write("data " + std::to_string(size) + "\n");
}

// Inline data that the stream holds in memory; the LF after it keeps the stream readable.
void WriteData(platform::BufferedOutput& out, std::string_view bytes) {
  // The count leaves out the closing LF: "Fix\n" gives "data 4", four bytes, then one more LF.
  WriteDataHeader(out, bytes.size());
  out.Write(bytes);
  out.Write("\n");
}

}  // namespace

void WriteFeatureDone(platform::BufferedOutput& out) { out.Write("feature done\n"); }

void WriteDone(platform::BufferedOutput& out) { out.Write("done\n"); }

void WriteCommitHeader(platform::BufferedOutput& out, std::string_view branch, std::int32_t mark,
                       std::string_view identity, std::string_view message,
                       std::int32_t parentMark) {
  std::string head = "commit ";
  head.append(branch).append("\nmark :").append(std::to_string(mark));
  head.append("\nauthor ").append(identity).append("\ncommitter ").append(identity).append("\n");
  out.Write(head);
  WriteData(out, message);
  // fast-import takes "from" only after the message and before the file commands.
  if (parentMark > 0) out.Write("from :" + std::to_string(parentMark) + "\n");
}

void WriteCommitEnd(platform::BufferedOutput& out) { out.Write("\n"); }

void WriteFileModify(platform::BufferedOutput& out, const std::string& path,
                     platform::InputFile& content, std::uint64_t size,
                     const std::function<void(const char*, std::size_t)>& seen) {
  out.Write("M 100644 inline " + QuotedPath(path) + "\n");
  // The size is promised before the content is read; a different number of bytes would make
  // fast-import read content as commands.
  WriteDataHeader(out, size);
  out.WriteFrom(content, size, seen);
  out.Write("\n");
}

void WriteFileRename(platform::BufferedOutput& out, const std::string& from,
                     const std::string& to) {
  // A space ends the first path, while the second runs to the line's end.
  out.Write("R " + QuotedSourcePath(from) + " " + QuotedPath(to) + "\n");
}

void WriteTag(platform::BufferedOutput& out, std::string_view name, std::int32_t mark,
              std::string_view taggerWithTime, std::string_view message) {
  std::string head = "tag ";
  head.append(name).append("\nfrom :").append(std::to_string(mark));
  head.append("\ntagger ").append(taggerWithTime).append("\n");
  out.Write(head);
  WriteData(out, message);
}

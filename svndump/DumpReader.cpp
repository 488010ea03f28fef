#include "svndump/DumpReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "svndump/DumpRecords.h"

namespace {

// Buffered reading of the first `end` bytes that counts the bytes taken and skips content
// without reading it.
class TDumpInput {
 public:
  TDumpInput(TDumpBytes& bytes, std::uint64_t offset, std::uint64_t end)
      : bytes_(bytes), end_(end), offset_(offset) {}

  std::uint64_t Offset() const { return offset_; }
  bool AtEnd() const { return offset_ >= end_; }

  // One line without its "\n"; false when the bytes end before the line does.
  bool ReadLine(std::string& line) {
    line.clear();
    for (;;) {
      if (next_ == used_ && !Fill()) return false;
      const char* begin = buffer_ + next_;
      const char* found = static_cast<const char*>(std::memchr(begin, '\n', used_ - next_));
      const std::size_t take =
          found != nullptr ? static_cast<std::size_t>(found - begin) : used_ - next_;
      line.append(begin, take);
      Advance(take);
      if (found != nullptr) {
        Advance(1);
        return true;
      }
      // Lines of our dumps are headers; one this long is not among them.
      if (line.size() > kMaxLine) throw DumpReadError("a header line longer than any of ours");
    }
  }

  // Exactly `count` bytes into `bytes` (or skipped when `bytes` is null); false when the bytes
  // end first.
  bool Take(std::uint64_t count, std::string* bytes) {
    if (count > end_ - offset_) return false;
    if (bytes == nullptr && count > used_ - next_) {
      offset_ += count;
      next_ = used_ = 0;
      return true;
    }
    while (count > 0) {
      if (next_ == used_ && !Fill()) return false;
      const std::size_t part =
          static_cast<std::size_t>(std::min<std::uint64_t>(count, used_ - next_));
      if (bytes != nullptr) bytes->append(buffer_ + next_, part);
      Advance(part);
      count -= part;
    }
    return true;
  }

 private:
  static constexpr std::size_t kMaxLine = 1 << 16;

  bool Fill() {
    next_ = 0;
    used_ = 0;
    if (offset_ >= end_) return false;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer_, end_ - offset_));
    used_ = bytes_.ReadAt(offset_, buffer_, want);
    return used_ > 0;
  }
  void Advance(std::size_t count) {
    next_ += count;
    offset_ += count;
  }

  TDumpBytes& bytes_;
  std::uint64_t end_;
  std::uint64_t offset_;
  char buffer_[1 << 16];
  std::size_t next_ = 0;
  std::size_t used_ = 0;
};

// Where the run of NUL bytes that ends the bytes begins: their size when there is none. No
// record of ours ends in a NUL byte, so such a run is at least partly torn.
std::uint64_t EndBeforeNulBytes(TDumpBytes& bytes) {
  std::uint64_t end = bytes.Size();
  char chunk[1 << 16];
  while (end > 0) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, end));
    const std::uint64_t from = end - want;
    std::size_t got = 0;
    while (got < want) {
      const std::size_t part = bytes.ReadAt(from + got, chunk + got, want - got);
      if (part == 0) throw DumpReadError("the file ended while it was read");
      got += part;
    }
    for (std::size_t i = want; i-- > 0;) {
      if (chunk[i] != '\0') return from + i + 1;
    }
    end = from;
  }
  return 0;
}

struct THeader {
  std::string Name;
  std::string Value;
};

// The value of a length header as a number; throws for anything but decimal digits.
std::uint64_t LengthOf(const std::vector<THeader>& headers, std::string_view name, bool required) {
  for (const THeader& header : headers) {
    if (header.Name != name) continue;
    if (header.Value.empty() || header.Value.size() > 19 ||
        header.Value.find_first_not_of("0123456789") != std::string::npos) {
      throw DumpReadError("a bad " + std::string(name) + " header");
    }
    return std::stoull(header.Value);
  }
  if (required) throw DumpReadError("a record without " + std::string(name));
  return 0;
}

const std::string* ValueOf(const std::vector<THeader>& headers, std::string_view name) {
  for (const THeader& header : headers) {
    if (header.Name == name) return &header.Value;
  }
  return nullptr;
}

// The headers of one record up to its empty line; false when the file ends first.
bool ReadHeaders(TDumpInput& input, std::vector<THeader>& headers) {
  headers.clear();
  std::string line;
  for (;;) {
    if (!input.ReadLine(line)) return false;
    if (line.empty()) {
      if (headers.empty()) throw DumpReadError("an empty line where a record begins");
      return true;
    }
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) throw DumpReadError("a line that is no header");
    headers.push_back({line.substr(0, colon), line.substr(colon + 2)});
  }
}

// The body after a record's headers: `length` bytes (kept in `bytes` unless null) and the line
// end that closes the record. False when the file ends first.
bool ReadBody(TDumpInput& input, std::uint64_t length, std::string* bytes) {
  if (!input.Take(length, bytes)) return false;
  std::string end;
  if (!input.Take(1, &end)) return false;
  if (end != "\n") throw DumpReadError("a record that does not end where its length says");
  return true;
}

void ReadRecords(TDumpInput& input, TKeptDump& kept) {
  const std::string expected = std::string(svnheader::kFormatVersion) + ": 1";
  std::string line;
  if (!input.ReadLine(line)) {
    // A file cut inside its first line is ours only if what is there begins our format line.
    if (expected.compare(0, line.size(), line) != 0) throw DumpReadError("no dump format line");
    return;
  }
  if (line != expected) throw DumpReadError("no dump format line of version 1");
  if (!input.ReadLine(line)) return;
  if (!line.empty()) throw DumpReadError("no empty line after the format line");

  // The last Revision-number record seen and the revisions before it.
  std::int32_t revisions = 0;
  std::uint64_t lastStart = 0;
  std::vector<THeader> headers;
  while (!input.AtEnd()) {
    const std::uint64_t start = input.Offset();
    if (!ReadHeaders(input, headers)) break;
    if (headers.front().Name == svnheader::kRevisionNumber) {
      if (headers.front().Value != std::to_string(revisions)) {
        throw DumpReadError("revision " + headers.front().Value + " where revision " +
                            std::to_string(revisions) + " belongs");
      }
      const std::uint64_t length = LengthOf(headers, svnheader::kContentLength, true);
      if (LengthOf(headers, svnheader::kPropContentLength, true) != length) {
        throw DumpReadError("a revision record with content besides its properties");
      }
      lastStart = start;
      ++revisions;
      if (!ReadBody(input, length, nullptr)) break;
    } else if (headers.front().Name == svnheader::kNodePath) {
      if (revisions == 0) throw DumpReadError("a node record before the first revision");
      if (ValueOf(headers, svnheader::kNodeKind) == nullptr ||
          ValueOf(headers, svnheader::kNodeAction) == nullptr) {
        throw DumpReadError("a node without kind or action");
      }
      // Nodes written with their headers alone have no length and no body.
      if (ValueOf(headers, svnheader::kContentLength) != nullptr &&
          !ReadBody(input, LengthOf(headers, svnheader::kContentLength, true), nullptr)) {
        break;
      }
    } else {
      throw DumpReadError("a record that begins with " + headers.front().Name);
    }
  }
  // Revision 0 alone holds nothing worth keeping: the dump is written anew.
  if (revisions < 2) return;
  kept.KeepBytes = lastStart;
  kept.Revisions = revisions - 1;
}

}  // namespace

TKeptDump ReadDumpForResume(TDumpBytes& bytes) {
  TKeptDump kept;
  TDumpInput input(bytes, 0, EndBeforeNulBytes(bytes));
  try {
    ReadRecords(input, kept);
  } catch (const DumpReadError& e) {
    throw DumpReadError(std::string(e.what()) + " at byte " + std::to_string(input.Offset()));
  }
  return kept;
}

bool ReadNodeRecordAt(TDumpBytes& bytes, std::uint64_t offset, std::uint64_t limit,
                      TKeptRecord& record) {
  TDumpInput input(bytes, offset, limit);
  std::vector<THeader> headers;
  if (input.AtEnd() || !ReadHeaders(input, headers)) return false;
  if (headers.front().Name != svnheader::kNodePath) return false;
  const std::string* kind = ValueOf(headers, svnheader::kNodeKind);
  const std::string* action = ValueOf(headers, svnheader::kNodeAction);
  if (kind == nullptr || action == nullptr) throw DumpReadError("a node without kind or action");
  record.Path = headers.front().Value;
  record.Kind = *kind;
  record.Action = *action;
  record.PropLength = LengthOf(headers, svnheader::kPropContentLength, false);
  record.TextLength = LengthOf(headers, svnheader::kTextContentLength, false);
  record.BodyStart = input.Offset();
  record.End = record.BodyStart;
  if (ValueOf(headers, svnheader::kContentLength) != nullptr) {
    const std::uint64_t length = LengthOf(headers, svnheader::kContentLength, true);
    if (length < record.PropLength || length - record.PropLength != record.TextLength) {
      throw DumpReadError("a node whose lengths do not add up");
    }
    if (length + 1 > limit - record.BodyStart) return false;
    record.End = record.BodyStart + length + 1;
  } else if (record.PropLength != 0 || record.TextLength != 0) {
    throw DumpReadError("a node with lengths but no Content-length");
  }
  return true;
}

std::string DescribeRecordAt(TDumpBytes& bytes, std::uint64_t offset) {
  TDumpInput input(bytes, 0, bytes.Size());
  std::string revision;
  std::string node;
  std::vector<THeader> headers;
  try {
    std::string line;
    if (!input.ReadLine(line) || !input.ReadLine(line)) return "";
    while (!input.AtEnd() && input.Offset() <= offset) {
      if (!ReadHeaders(input, headers)) break;
      if (headers.front().Name == svnheader::kRevisionNumber) {
        revision = headers.front().Value;
        node.clear();
      } else {
        node = headers.front().Value;
      }
      if (ValueOf(headers, svnheader::kContentLength) != nullptr &&
          !ReadBody(input, LengthOf(headers, svnheader::kContentLength, true), nullptr)) {
        break;
      }
    }
  } catch (const DumpReadError&) {
    // What was read so far still says where.
  }
  if (revision.empty()) return "";
  return "revision " + revision + (node.empty() ? "" : ", node " + node);
}

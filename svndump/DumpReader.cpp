#include "svndump/DumpReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/Files.h"
#include "svndump/DumpRecords.h"

namespace {

// Buffered reading that counts the bytes taken and skips content without reading it.
class TDumpInput {
 public:
  explicit TDumpInput(const std::string& path) : file_(path), size_(file_.Size()) {}

  std::uint64_t Offset() const { return offset_; }
  bool AtEnd() const { return offset_ >= size_; }

  // One line without its "\n"; false when the file ends before the line does.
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

  // Exactly `count` bytes into `bytes` (or skipped when `bytes` is null); false when the file
  // ends first.
  bool Take(std::uint64_t count, std::string* bytes) {
    if (count > size_ - offset_) return false;
    if (bytes == nullptr && count > used_ - next_) {
      offset_ += count;
      file_.Seek(offset_);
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
    used_ = file_.Read(buffer_, sizeof buffer_);
    return used_ > 0;
  }
  void Advance(std::size_t count) {
    next_ += count;
    offset_ += count;
  }

  platform::InputFile file_;
  std::uint64_t size_;
  std::uint64_t offset_ = 0;
  char buffer_[1 << 16];
  std::size_t next_ = 0;
  std::size_t used_ = 0;
};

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

  // The last Revision-number record seen, and what the revisions before it hold.
  std::int32_t revisions = 0;
  std::uint64_t lastStart = 0;
  std::vector<std::string> props;
  std::vector<TKeptNode> nodes;
  std::size_t nodesBeforeLast = 0;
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
      nodesBeforeLast = nodes.size();
      ++revisions;
      std::string block;
      if (!ReadBody(input, length, &block)) break;
      props.push_back(std::move(block));
    } else if (headers.front().Name == svnheader::kNodePath) {
      if (revisions == 0) throw DumpReadError("a node record before the first revision");
      const std::string* kind = ValueOf(headers, svnheader::kNodeKind);
      const std::string* action = ValueOf(headers, svnheader::kNodeAction);
      if (kind == nullptr || action == nullptr)
        throw DumpReadError("a node without kind or action");
      // Nodes written with their headers alone have no length and no body.
      if (ValueOf(headers, svnheader::kContentLength) != nullptr &&
          !ReadBody(input, LengthOf(headers, svnheader::kContentLength, true), nullptr)) {
        break;
      }
      if (*action == svnnode::kAdd) nodes.push_back({headers.front().Value, *kind});
    } else {
      throw DumpReadError("a record that begins with " + headers.front().Name);
    }
  }
  // Revision 0 alone holds nothing worth keeping: the dump is written anew.
  if (revisions < 2) return;
  kept.KeepBytes = lastStart;
  props.resize(static_cast<std::size_t>(revisions - 1));
  nodes.resize(nodesBeforeLast);
  kept.RevisionProps = std::move(props);
  kept.AddedNodes = std::move(nodes);
}

}  // namespace

TKeptDump ReadDumpForResume(const std::string& path) {
  TKeptDump kept;
  if (!platform::FileExists(path)) return kept;
  TDumpInput input(path);
  try {
    ReadRecords(input, kept);
  } catch (const DumpReadError& e) {
    throw DumpReadError(std::string(e.what()) + " at byte " + std::to_string(input.Offset()));
  }
  return kept;
}

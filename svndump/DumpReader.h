// Reading back a dump that this writer began, to continue it: records are followed by their
// length headers, never found by searching for header text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

// The file is not a dump of ours, or not one that this writer could have left.
class DumpReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a dump by position: the file being continued, or memory.
class TDumpBytes {
 public:
  virtual ~TDumpBytes() = default;
  virtual std::uint64_t Size() const = 0;
  // Up to `size` bytes at `offset`; 0 at the end.
  virtual std::size_t ReadAt(std::uint64_t offset, void* data, std::size_t size) = 0;
};

// What a dump keeps when it is continued: everything before its last Revision-number record,
// which may be incomplete and is written again.
struct TKeptDump {
  // Bytes kept; 0 when the dump is written anew (no complete revision in it).
  std::uint64_t KeepBytes = 0;
  // The revisions 0, 1, ... that those bytes hold.
  std::int32_t Revisions = 0;
};

// Finds what `bytes` keeps. A run of NUL bytes at the end (what a power loss can leave) is
// taken for a torn tail, as is a record cut short. Throws DumpReadError for anything that this
// writer would not have written, naming the byte.
TKeptDump ReadDumpForResume(TDumpBytes& bytes);

// One record's headers as the kept bytes hold them, read at a record boundary.
struct TKeptRecord {
  std::string Path;  // Node-path; empty for a revision record
  std::string Kind;
  std::string Action;
  std::uint64_t PropLength = 0;
  std::uint64_t TextLength = 0;
  std::uint64_t BodyStart = 0;  // where the properties (then the text) begin
  std::uint64_t End = 0;        // the offset after the record
};

// The record that begins at `offset`, read within the first `limit` bytes; false when none
// begins there whole or it is not a node. Throws DumpReadError for a malformed one.
bool ReadNodeRecordAt(TDumpBytes& bytes, std::uint64_t offset, std::uint64_t limit,
                      TKeptRecord& record);

// "revision R" or "revision R, node P": the record that holds byte `offset`, found by walking
// the records from the start; empty when the bytes do not say.
std::string DescribeRecordAt(TDumpBytes& bytes, std::uint64_t offset);

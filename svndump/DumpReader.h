// Reading back a dump that this writer began, to continue it: records are followed by their
// length headers, never found by searching for header text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// The file is not a dump of ours, or not one that this writer could have left.
class DumpReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A node record that added a path.
struct TKeptNode {
  std::string Path;
  std::string Kind;
};

// What a dump keeps when it is continued: everything before its last Revision-number record,
// which may be incomplete and is written again.
struct TKeptDump {
  // Bytes kept; 0 when the dump is written anew (no file, or no complete revision in it).
  std::uint64_t KeepBytes = 0;
  // The property blocks of the kept revisions 0, 1, ..., as they stand in the file.
  std::vector<std::string> RevisionProps;
  // The paths that the kept revisions added, in their order.
  std::vector<TKeptNode> AddedNodes;

  std::int32_t KeptRevisions() const { return static_cast<std::int32_t>(RevisionProps.size()); }
};

// Reads `path` for continuing it. A missing file keeps nothing. Throws DumpReadError for a
// file that is not a dump of ours and platform::FileError when it cannot be read.
TKeptDump ReadDumpForResume(const std::string& path);

// authormap.txt and mimetypes.txt: "name=value" lines beside the executable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The lines of one mapping file with an index over their upper-cased names, built on the
// first look-up.
class MappingList {
 public:
  // Replaces the content by the lines of a file's bytes (byte-order mark detection, line
  // ends, NUL ends the text).
  void LoadFromBytes(std::string_view bytes);
  void Clear();
  // The value of the last line whose name equals `name` ignoring case; nullopt if none.
  std::optional<std::string> Find(const std::string& name) const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  mutable bool indexed_ = false;
  mutable std::unordered_map<std::string, std::size_t> index_;
};

extern MappingList AuthorMap;
extern MappingList MimeTypeMap;

// Loads `fileName` from the executable's folder into `map`; a missing file leaves it empty.
// A file that exists but cannot be read throws platform::FileError.
void LoadMappingFile(const std::string& fileName, MappingList& map);
// Loads authormap.txt and mimetypes.txt, as at program start.
void LoadMappingFiles();

std::string AuthorForUser(const std::string& userName);
std::string MimeTypeForFile(const std::string& fileName);

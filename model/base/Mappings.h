// The two mapping lists (user names to Subversion authors, file extensions to MIME types)
// and their look-ups. Whoever starts the program reads them and hands them down.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The "name=value" lines of one mapping file, with an index over their upper-cased names,
// built on the first look-up.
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

struct TMappings {
  MappingList Authors;    // authormap.txt
  MappingList MimeTypes;  // mimetypes.txt

  // No mapping at all: every author stays as it is, no file gets a MIME type.
  static const TMappings& None();
};

// An author map line's value is the author, optionally followed by a tab and the time zone
// that the user's times were taken in ("jdoe=Jane Doe <jane@example.com>\tEurope/Berlin"): no
// author holds a tab, and a zone name never begins the value.
inline constexpr char kAuthorZoneSeparator = '\t';

// The mapped author, or the user name itself when no line names it.
std::string AuthorForUser(const TMappings& mappings, const std::string& userName);
// The zone that the user's line gives, as written; "" for none.
std::string AuthorZoneForUser(const TMappings& mappings, const std::string& userName);
// The MIME type of the file's extension, or "" when it has none or no line names it.
std::string MimeTypeForFile(const TMappings& mappings, const std::string& fileName);

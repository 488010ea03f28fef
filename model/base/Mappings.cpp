/*
 * Turns the bytes of a mapping file into lines and answers look-ups in them, ignoring letter case.
 * The first Find after a load builds an index from each name to the position of its line, and the
 * value is cut from that line at every look-up. The author, zone and MIME type functions rest on
 * Find and choose what stands in for a missing entry.
 */
#include "model/base/Mappings.h"

#include "platform/Process.h"
#include "platform/Text.h"

namespace {

// CR LF, LF and CR each end a line; a break at the very end adds no empty line.
void SplitLines(std::string_view text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      return;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF is one break: in "a\r\nb" start moves from 2 on to 3; otherwise an empty line would
    // come between.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace

void MappingList::LoadFromBytes(std::string_view bytes) {
  Clear();
  SplitLines(platform::DecodeTextFile(bytes), lines_);
}

// The index holds positions in lines_, so both go together.
void MappingList::Clear() {
  lines_.clear();
  index_.clear();
  indexed_ = false;
}

std::optional<std::string> MappingList::Find(const std::string& name) const {
  // The first look-up writes the index although Find is const, so it must not run on two threads
  // at once.
  if (!indexed_) {
    // Later lines overwrite earlier ones: the last line of a name wins.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // The first '=' ends the name: "a=b=c" maps "a" to "b=c". A line without one is skipped.
      const std::size_t separator = lines_[i].find('=');
      if (separator == std::string::npos) continue;
      index_[platform::UpperCase(std::string_view(lines_[i]).substr(0, separator))] = i;
    }
    indexed_ = true;
  }
  const auto found = index_.find(platform::UpperCase(name));
  if (found == index_.end()) return std::nullopt;
  const std::string& line = lines_[found->second];
  return line.substr(line.find('=') + 1);
}

const TMappings& TMappings::None() {
  static const TMappings none;
  return none;
}

std::string AuthorForUser(const TMappings& mappings, const std::string& userName) {
  std::optional<std::string> value = mappings.Authors.Find(userName);
  // Only a missing line gives the user name back; a line "jdoe=" gives an empty author.
  if (!value) return userName;
  const std::size_t separator = value->find(kAuthorZoneSeparator);
  if (separator != std::string::npos) value->resize(separator);
  return *value;
}

std::string AuthorZoneForUser(const TMappings& mappings, const std::string& userName) {
  const std::optional<std::string> value = mappings.Authors.Find(userName);
  if (!value) return std::string();
  const std::size_t separator = value->find(kAuthorZoneSeparator);
  if (separator == std::string::npos) return std::string();
  // Blanks around the zone are no part of it: a table editor may leave them.
  const std::string_view zone = std::string_view(*value).substr(separator + 1);
  const std::size_t first = zone.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::string();
  // The value "Jane\t Europe/Berlin " gives "Europe/Berlin".
  return std::string(zone.substr(first, zone.find_last_not_of(" \t") + 1 - first));
}

std::string MimeTypeForFile(const TMappings& mappings, const std::string& fileName) {
  bool found = false;
  const std::string extension = platform::FileExtension(fileName, &found);
  if (!found) return std::string();
  return mappings.MimeTypes.Find(extension).value_or(std::string());
}

#include "app/MappingFiles.h"

#include <cstdint>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Text.h"

MappingList AuthorMap;
MappingList MimeTypeMap;

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Copies well-formed UTF-8 and replaces each maximal ill-formed part by U+FFFD.
std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t valid = 1;
    while (valid < length && i + valid < text.size()) {
      const auto byte = static_cast<unsigned char>(text[i + valid]);
      const bool ok = valid == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
      if (!ok) break;
      ++valid;
    }
    if (valid == length) {
      out.append(text.substr(i, length));
    } else {
      out += kReplacement;
    }
    i += valid;
  }
  return out;
}

std::string_view UpToNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// UTF-16 up to its first NUL unit; a dangling odd byte becomes U+FFFD, unpaired
// surrogates are replaced by the conversion.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    const char16_t unit = bigEndian ? static_cast<char16_t>((first << 8) | second)
                                    : static_cast<char16_t>((second << 8) | first);
    if (unit == 0) return platform::Utf16ToUtf8(units);
    units += unit;
  }
  std::string text = platform::Utf16ToUtf8(units);
  if (i < bytes.size()) text += kReplacement;
  return text;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  return bytes.substr(0, mark.size()) == mark;
}

std::string DecodeText(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return SanitizeUtf8(UpToNul(bytes.substr(3)));
  return platform::AnsiToUtf8(UpToNul(bytes));
}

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
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

std::string ReadWholeFile(const std::string& path) {
  platform::InputFile file(path);
  std::string bytes;
  char buffer[65536];
  while (const std::size_t count = file.Read(buffer, sizeof buffer)) bytes.append(buffer, count);
  return bytes;
}

// The extension rule looks for the last dot that follows every path separator.
bool EndsExtensionSearch(char c) {
#ifdef _WIN32
  return c == '\\' || c == ':';
#else
  return c == '\\' || c == ':' || c == '/';
#endif
}

}  // namespace

void MappingList::LoadFromBytes(std::string_view bytes) {
  Clear();
  SplitLines(DecodeText(bytes), lines_);
}

void MappingList::Clear() {
  lines_.clear();
  index_.clear();
  indexed_ = false;
}

std::optional<std::string> MappingList::Find(const std::string& name) const {
  if (!indexed_) {
    // Later lines overwrite earlier ones: the last line of a name wins.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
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

void LoadMappingFile(const std::string& fileName, MappingList& map) {
  map.Clear();
  const std::string path =
      platform::FolderOf(platform::ExecutablePath()) + platform::PathSeparator() + fileName;
  if (!platform::FileExists(path)) return;
  map.LoadFromBytes(ReadWholeFile(path));
}

void LoadMappingFiles() {
  LoadMappingFile("authormap.txt", AuthorMap);
  LoadMappingFile("mimetypes.txt", MimeTypeMap);
}

std::string AuthorForUser(const std::string& userName) {
  return AuthorMap.Find(userName).value_or(userName);
}

std::string MimeTypeForFile(const std::string& fileName) {
  std::size_t i = fileName.size();
  while (i > 0 && fileName[i - 1] != '.' && !EndsExtensionSearch(fileName[i - 1])) --i;
  if (i == 0 || fileName[i - 1] != '.') return std::string();
  return MimeTypeMap.Find(fileName.substr(i)).value_or(std::string());
}

/*
 * Builds lines for a .gitattributes file: a pattern, a space, the attributes and a newline.
 * Literal paths are first escaped against globbing, and GitAttributesLine then quotes the result
 * if needed, so the two escapings nest in that order.
 */
#include "model/GitAttributes.h"

namespace {

// A space would end the pattern early and a leading quote would be read as the start of a quoted
// one. A backslash alone needs no quotes.
bool NeedsQuotes(std::string_view pattern) {
  if (pattern.empty() || pattern.front() == '"') return true;
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127) return true;
  }
  return false;
}

// Git's C-style quoting; bytes above 127 (UTF-8) stay as they are, which its unquoting
// takes.
std::string Quoted(std::string_view pattern) {
  std::string quoted = "\"";
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        if (byte < ' ' || byte == 127) {
          quoted += '\\';
          // Three octal digits, so that a digit that follows is not taken into the escape: byte 1
          // becomes \001 and byte 127 becomes \177.
          quoted += static_cast<char>('0' + (byte >> 6));
          quoted += static_cast<char>('0' + ((byte >> 3) & 7));
          quoted += static_cast<char>('0' + (byte & 7));
        } else {
          quoted += c;
        }
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::string GitAttributesLine(std::string_view pattern, std::string_view attributes) {
  std::string line = NeedsQuotes(pattern) ? Quoted(pattern) : std::string(pattern);
  line += ' ';
  line += attributes;
  line += '\n';
  return line;
}

std::string LfsTrackLine(std::string_view pattern) {
  return GitAttributesLine(pattern, "filter=lfs diff=lfs merge=lfs -text");
}

std::string TextAutoLine() { return GitAttributesLine("*", "text=auto"); }

std::string NotTextLine(std::string_view path) {
  return GitAttributesLine(LiteralPathPattern(path), "-text");
}

// The leading slash ties the pattern to the directory of the attributes file, so path must come
// without one. The path a*b c becomes /a\*b c, which GitAttributesLine then writes as "/a\\*b c"
// because of the space.
std::string LiteralPathPattern(std::string_view path) {
  std::string pattern = "/";
  for (const char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

/*
 * Builds attribute lines in two layers: a literal path is first escaped as a glob, then
 * GitAttributesLine quotes the result where its bytes require it. Quoting doubles the backslashes
 * of the escaping, so the path a * becomes the pattern /a \* and is written "/a \\*". Globs that
 * callers pass in are not escaped.
 */
#include "model/forms/GitAttributes.h"

namespace {

bool NeedsQuotes(std::string_view pattern) {
  if (pattern.empty() || pattern.front() == '"') return true;
  for (const char c : pattern) {
    // Unsigned, so that UTF-8 bytes of 128 and above do not compare as negative values below the
    // blank.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 127) return true;
  }
  return false;
}

}  // namespace

std::string GitQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          quoted += '\\';
          // Three octal digits each time, so that a digit after the escape is not read as part of
          // it: byte 27 gives \033.
          quoted += static_cast<char>('0' + (c >> 6));
          quoted += static_cast<char>('0' + ((c >> 3) & 7));
          quoted += static_cast<char>('0' + (c & 7));
        } else {
          quoted += ch;
        }
    }
  }
  quoted += '"';
  return quoted;
}

std::string GitAttributesLine(std::string_view pattern, std::string_view attributes) {
  std::string line = NeedsQuotes(pattern) ? GitQuoted(pattern) : std::string(pattern);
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

std::string LiteralPathPattern(std::string_view path) {
  std::string pattern = "/";
  for (const char c : path) {
    if (c == '*' || c == '?' || c == '[' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

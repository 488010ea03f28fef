/*
 * Writes the fields of a state line and takes them apart again. Escaping on writing keeps raw tabs
 * and line ends out of a text field, so the reader can cut at each tab first and unescape the
 * piece afterwards. The reader consumes its line from the front, so fields must be asked for in
 * the order they were written. Malformed input leaves as StateFileError.
 */
#include "model/state/StateLines.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "model/base/QuotedText.h"
#include "model/state/StateRecords.h"

namespace {

// The escape of a character that a field cannot hold as it is; null for any other.
const char* EscapeOf(char c) {
  switch (c) {
    case '\t':
      return "%09";
    case '\n':
      return "%0A";
    case '\r':
      return "%0D";
    case '%':
      return "%25";
    default:
      return nullptr;
  }
}

// The characters EscapeOf escapes, by value: looked up per character of every field.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  // Must list the same characters as the cases of EscapeOf: one marked only here would append a
  // null pointer.
  for (const unsigned char c : {'\t', '\n', '\r', '%'}) escaped[c] = true;
  return escaped;
}();

void AppendEscaped(std::string& out, std::string_view text) {
  // Copied in runs between the characters to escape: most fields have none and go whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!kEscaped[static_cast<unsigned char>(text[i])]) continue;
    out.append(text.substr(run, i - run)).append(EscapeOf(text[i]));
    // For "a%b" the run "a" and "%25" are out by now, and the next run starts at "b".
    run = i + 1;
  }
  out.append(text.substr(run));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unescaped(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // The bound keeps a "%" cut off at the end from reading past the text; "%09" gives 0 * 16 + 9,
    // a tab.
    const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
    const int low = high >= 0 ? HexDigit(text[i + 2]) : -1;
    if (low < 0) throw StateFileError("a broken escape in " + QuotedText(text));
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

[[noreturn]] void ThrowNoNumber(std::string_view text) {
  throw StateFileError(QuotedText(text) + " is no number");
}

}  // namespace

TStateLines& TStateLines::Text(std::string_view field) {
  text_ += '\t';
  AppendEscaped(text_, field);
  return *this;
}

TStateLines& TStateLines::Number(std::int64_t value) {
  // Room for the tab and the 20 characters of the longest 64-bit value, so to_chars cannot fail.
  char field[24] = {'\t'};
  const auto end = std::to_chars(field + 1, field + sizeof field, value).ptr;
  text_.append(field, end);
  return *this;
}

std::string_view TLineReader::Raw() {
  if (!more_) ThrowShort();
  const std::size_t tab = rest_.find('\t');
  const std::string_view field = rest_.substr(0, tab);
  // Tells an empty last field, which follows a tab, from no field at all.
  more_ = tab != std::string_view::npos;
  rest_.remove_prefix(more_ ? tab + 1 : rest_.size());
  return field;
}

std::string TLineReader::Text() { return Unescaped(Raw()); }

std::int64_t TLineReader::Number(std::int64_t minimum, std::int64_t maximum) {
  if (!more_) ThrowShort();
  const char* const begin = rest_.data();
  const char* const end = begin + rest_.size();
  const bool negative = begin != end && *begin == '-';
  const char* const digits = begin + (negative ? 1 : 0);
  // Twelve digits cannot overflow the 64-bit value; a longer number stops here short of its tab
  // and is refused below.
  const char* const limit = begin + std::min<std::size_t>(rest_.size(), 12);
  const char* at = digits;
  std::int64_t value = 0;
  // A character below "0" wraps round to a large unsigned value, so one comparison rejects both
  // sides.
  for (unsigned digit; at < limit && (digit = static_cast<unsigned char>(*at) - 48u) <= 9; ++at) {
    value = value * 10 + digit;
  }
  // Nothing is consumed yet, so Raw still returns the whole field for the message.
  if (at == digits || (at != end && *at != '\t')) ThrowNoNumber(Raw());
  if (negative) value = -value;
  if (value < minimum || value > maximum) {
    throw StateFileError(std::string(Raw()) + " is out of range");
  }
  more_ = at != end;
  rest_.remove_prefix(static_cast<std::size_t>(at - begin) + (more_ ? 1 : 0));
  return value;
}

void TLineReader::ThrowShort() const {
  throw StateFileError("line " + std::to_string(lineNumber_) + " is short");
}

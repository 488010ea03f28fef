/*
 * Copies a text between quotes byte by byte and escapes its control characters; UTF-8 bytes from
 * 0x80 up, quotes and backslashes pass unchanged.
 */
#include "model/base/QuotedText.h"

std::string QuotedText(std::string_view text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, such bytes would be negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      // High half first: 0x1B gives \x1b.
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

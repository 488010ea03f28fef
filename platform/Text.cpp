// The UTF-8 <-> UTF-16 conversions, the same on every platform.
#include "platform/Text.h"

#include "platform/Utf8.h"

namespace platform {

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // In ASCII text each byte is one UTF-16 unit of the same value, so no decoding is needed.
  if (utf8::IsAscii(utf8)) {
    out.resize(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) out[i] = static_cast<char16_t>(utf8[i]);
    return out;
  }
  // Enough for any input: a character never takes more UTF-16 units than UTF-8 bytes.
  out.reserve(utf8.size());
  auto p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto end = p + utf8.size();
  while (p != end) {
    // The loop relies on Decode moving `p` forward, past ill-formed bytes too.
    char32_t cp = utf8::Decode(p, end);
    if (cp == utf8::kInvalid) cp = utf8::kReplacement;
    if (cp < 0x10000) {
      out += static_cast<char16_t>(cp);
    } else {
      // U+1F600 leaves 0xF600; its upper bits, 0x3D, give 0xD83D and its lower ten, 0x200, give
      // 0xDE00.
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  bool ascii = true;
  for (char16_t c : utf16) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    out.resize(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) out[i] = static_cast<char>(utf16[i]);
    return out;
  }
  // Three bytes a unit is the most needed, as a surrogate pair takes four bytes for its two units.
  out.reserve(utf16.size() * 3);
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // The reverse of the split in Utf8ToUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The extra step of `i` passes over the second half.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = utf8::kReplacement;
    }
    utf8::Append(out, cp);
  }
  return out;
}

namespace {

// Decodes and encodes again, so well-formed characters come out unchanged. The result can outgrow
// the reserved size, since U+FFFD takes three bytes.
std::string SanitizeUtf8(std::string_view text) {
  if (utf8::IsAscii(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p != end) {
    const char32_t cp = utf8::Decode(p, end);
    utf8::Append(out, cp == utf8::kInvalid ? utf8::kReplacement : cp);
  }
  return out;
}

std::string_view UpToNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// UTF-16 up to its first NUL unit; a dangling odd byte becomes U+FFFD.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    // The bytes 41 00 are U+0041 in little-endian order and U+4100 in big-endian order.
    const char16_t unit = bigEndian ? static_cast<char16_t>((first << 8) | second)
                                    : static_cast<char16_t>((second << 8) | first);
    // Returns before the odd-byte check, so a dangling byte after the NUL adds nothing.
    if (unit == 0) return Utf16ToUtf8(units);
    units += unit;
  }
  std::string text = Utf16ToUtf8(units);
  if (i < bytes.size()) utf8::Append(text, utf8::kReplacement);
  return text;
}

// True when `text` holds a byte above 127 and is well-formed UTF-8 throughout. Text in an
// ANSI code page with such bytes practically never is.
bool IsUtf8BeyondAscii(std::string_view text) {
  if (utf8::IsAscii(text)) return false;
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  while (p != end) {
    if (utf8::Decode(p, end) == utf8::kInvalid) return false;
  }
  return true;
}

bool StartsWith(std::string_view bytes, std::string_view mark) {
  // substr stops at the end of the text, so a file shorter than the mark simply does not match.
  return bytes.substr(0, mark.size()) == mark;
}

}  // namespace

std::string DecodeTextFile(std::string_view bytes) {
  if (StartsWith(bytes, "\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (StartsWith(bytes, "\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  if (StartsWith(bytes, "\xEF\xBB\xBF")) return SanitizeUtf8(UpToNul(bytes.substr(3)));
  // Editors save UTF-8 without a mark nowadays; such a file is told by its bytes.
  const std::string_view text = UpToNul(bytes);
  // The check has covered all of `text`, so it needs no SanitizeUtf8. C3 A9 passes as one
  // character, while a lone E9 is ill-formed and goes to the ANSI code page, as does pure ASCII.
  if (IsUtf8BeyondAscii(text)) return std::string(text);
  return AnsiToUtf8(text);
}

}  // namespace platform

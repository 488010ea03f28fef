// Code page conversion and case mapping by Win32.
#include <stdexcept>

#include "platform/Text.h"
#include "platform/Utf8.h"
#include "platform/Win32.h"

namespace platform {

std::string AnsiToUtf8(std::string_view ansi) {
  if (utf8::IsAscii(ansi)) return std::string(ansi);
  const int size = static_cast<int>(ansi.size());
  int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), size, wide.data(), length);
  return win32::Narrow(wide);
}

std::string Utf8ToAnsi(std::string_view text) {
  if (utf8::IsAscii(text)) return std::string(text);
  std::wstring wide = win32::Widen(text);
  // No best-fit mapping: a character the code page lacks becomes "?", never a look-alike.
  // The UTF-8 code page accepts neither the flag nor a default character.
  const bool utf8CodePage = GetACP() == CP_UTF8;
  if (!utf8CodePage) {
    // No ANSI code page holds a character beyond the BMP; its two halves would give "??".
    std::size_t kept = 0;
    for (std::size_t i = 0; i < wide.size(); ++i) {
      if (IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1])) {
        wide[kept++] = L'?';
        ++i;
      } else {
        wide[kept++] = wide[i];
      }
    }
    wide.resize(kept);
  }
  const int size = static_cast<int>(wide.size());
  const DWORD flags = utf8CodePage ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* defaultChar = utf8CodePage ? nullptr : "?";
  int length =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, defaultChar, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  if (length > 0) {
    WideCharToMultiByte(CP_ACP, flags, wide.data(), size, out.data(), length, defaultChar, nullptr);
  }
  return out;
}

std::string UpperCase(std::string_view text) {
  if (utf8::IsAscii(text)) return utf8::AsciiUpperCase(text);
  std::wstring wide = win32::Widen(text);
  const int size = static_cast<int>(wide.size());
  int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, nullptr, 0,
                             nullptr, nullptr, 0);
  if (length <= 0) {
    CharUpperBuffW(wide.data(), static_cast<DWORD>(size));
    return win32::Narrow(wide);
  }
  std::wstring upper(static_cast<std::size_t>(length), L'\0');
  LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), size, upper.data(), length,
                nullptr, nullptr, 0);
  return win32::Narrow(upper);
}

}  // namespace platform

/*
 * Carries window text between the program's UTF-8 strings and the UTF-16 of Win32.
 */
#include "app/window/WinText.h"

#include "platform/Text.h"

std::wstring ToWide(std::string_view utf8) {
  const std::u16string wide = platform::Utf8ToUtf16(utf8);
  // Works because wchar_t is 16 bits wide on Windows, like char16_t.
  return std::wstring(reinterpret_cast<const wchar_t*>(wide.data()), wide.size());
}

std::string FromWide(std::wstring_view utf16) {
  return platform::Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

std::string GetWindowTextUtf8(HWND window) {
  // One extra unit for the terminator: "abc" needs 4, and the copied count, 3, then trims it.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return FromWide(text);
}

void SetWindowTextUtf8(HWND window, const std::string& text) {
  // Text after an embedded null is not shown.
  SetWindowTextW(window, ToWide(text).c_str());
}

/*
 * Converts strings between UTF-8 and the UTF-16 of Win32 calls, and turns system error codes into
 * UTF-8 messages through the same conversion.
 */
#include "platform/Win32.h"

#include "platform/Text.h"

namespace platform::win32 {

std::wstring Widen(std::string_view utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

std::string Narrow(std::wstring_view wide) {
  // wchar_t is 16 bits wide on Windows, so the units are viewed in place, without a copy.
  return Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer here, hence the cast;
  // LocalFree must release it.
  DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length != 0 && buffer != nullptr) text = Narrow(std::wstring_view(buffer, length));
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  // Also reached when no message was found: code 5 would give "error 5".
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}

}  // namespace platform::win32

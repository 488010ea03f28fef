// Helpers of the Win32 implementations (not part of the platform's interface).
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

namespace platform::win32 {

// UTF-8 to the UTF-16 of the W functions, and back.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The system's message for an error code, without the final period and line end.
std::string ErrorText(DWORD code);
inline std::string LastErrorText() { return ErrorText(GetLastError()); }

}  // namespace platform::win32

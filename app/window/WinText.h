// UTF-16 at the window boundary: conversions and window texts. Inside, text is UTF-8.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::wstring ToWide(std::string_view utf8);
std::string FromWide(std::wstring_view utf16);

std::string GetWindowTextUtf8(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);

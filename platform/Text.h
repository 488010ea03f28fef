// The one place where text changes encoding. Inside the system every text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The system ANSI code page: CP_ACP on Windows; on POSIX the iconv name in
// VARNEL_CODEPAGE, default CP1252.
std::string AnsiToUtf8(std::string_view ansi);
// A character the code page lacks becomes "?".
std::string Utf8ToAnsi(std::string_view utf8);

// UTF-16 for the window and for the client's browse dialog; invalid UTF-8 decodes to U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// The text of a file's bytes as UTF-8: UTF-16 (either byte order) or UTF-8 after their
// byte-order mark; without a mark UTF-8 when the text holds bytes above 127 and is
// well-formed UTF-8 throughout, otherwise the ANSI code page. The text ends at its first NUL
// character.
// Ill-formed parts become U+FFFD, each once.
std::string DecodeTextFile(std::string_view bytes);

// Upper case of a whole Unicode text by the platform's case mapping (not byte-wise ASCII),
// used for every case-insensitive look-up.
std::string UpperCase(std::string_view utf8);

}  // namespace platform

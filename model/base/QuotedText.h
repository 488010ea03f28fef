// A text of a file or of the client quoted in a message: control characters shown escaped, so
// that a stray carriage return or tab is seen and cannot garble the log line.
#pragma once

#include <string>
#include <string_view>

// `text` in double quotes, "\r", "\n", "\t" and "\xNN" for the other control characters.
std::string QuotedText(std::string_view text);

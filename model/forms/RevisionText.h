// The texts of a revision as every output format carries them: the log with LF line ends (the
// times are model/time/PackedTime.h's).
#pragma once

#include <string>

// A log message, author or comment as Subversion and Git take it: every CR LF and lone CR
// becomes LF.
std::string NormalizeLogText(const std::string& text);

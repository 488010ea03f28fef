// Texts of an instant in a zone, for the outputs.
#pragma once

#include <cstdint>
#include <string>

// "+0200", "-0330", "+0000": hours and minutes east of UTC, as Git's time stamps carry them.
// Seconds of an offset are dropped (no zone of 1980 or later has any).
std::string FormatUtcOffset(std::int32_t offsetSeconds);

// "yyyy-mm-ddThh:nn:ss.0Z", as svn:date holds it (TPackedTime::SvnDateText's form), for
// seconds since 1970-01-01T00:00:00Z from year 0 to 9999.
std::string FormatSvnInstant(std::int64_t utcSeconds);

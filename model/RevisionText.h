// The texts of a revision as every output format carries them: the log with LF line ends, and
// the instant of a packed client time.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A log message, author or comment as Subversion and Git take it: every CR LF and lone CR
// becomes LF.
std::string NormalizeLogText(const std::string& text);

// A packed DOS date and time, taken as UTC.
struct TDateTime {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Hours = 0;
  int Minutes = 0;
  int Seconds = 0;
};

// A field out of range: the date cannot be written in any format.
class InvalidDateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fields of a packed time; throws InvalidDateError for a field out of range.
TDateTime UnpackTime(std::int32_t timestamp);

// Seconds since 1970-01-01T00:00:00Z.
std::int64_t SecondsSinceEpoch(const TDateTime& time);

/*
 * Converts a revision's log text and packed time into forms the output formats can write.
 * UnpackTime rejects impossible dates, so its result can go straight to SecondsSinceEpoch, which
 * checks nothing itself.
 */
#include "model/RevisionText.h"

#include <cstdio>

std::string NormalizeLogText(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      // A CR before LF is dropped, as the next pass copies the LF; any other CR, even at the very
      // end, becomes LF. "a\r\nb\rc" gives "a\nb\nc".
      result += text[i];
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      result += '\n';
    }
  }
  return result;
}

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

TDateTime UnpackTime(std::int32_t timestamp) {
  // Unsigned, so that the shift for the year brings in zeros when the client's number is negative,
  // as it is from 2044 on.
  const auto packed = static_cast<std::uint32_t>(timestamp);
  TDateTime time;
  time.Year = 1980 + static_cast<int>(packed >> 25);
  time.Month = static_cast<int>((packed >> 21) & 0x0F);
  time.Day = static_cast<int>((packed >> 16) & 0x1F);
  time.Hours = static_cast<int>((packed >> 11) & 0x1F);
  time.Minutes = static_cast<int>((packed >> 5) & 0x3F);
  time.Seconds = static_cast<int>(packed & 0x1F) * 2;

  // The month is tested first because DaysInMonth indexes its table with it. Stored seconds of 30
  // or 31 double to 60 or 62 and fail.
  const bool valid = time.Month >= 1 && time.Month <= 12 && time.Day >= 1 &&
                     time.Day <= DaysInMonth(time.Year, time.Month) && time.Hours <= 23 &&
                     time.Minutes <= 59 && time.Seconds <= 59;
  if (!valid) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.Year, time.Month,
                  time.Day, time.Hours, time.Minutes, time.Seconds);
    throw InvalidDateError("Invalid date and time " + std::string(text) + " in timestamp " +
                           std::to_string(timestamp));
  }
  return time;
}

std::int64_t SecondsSinceEpoch(const TDateTime& time) {
  // Days from the civil date (proleptic Gregorian), counted from 1970-01-01.
  const int y = time.Year - (time.Month <= 2 ? 1 : 0);
  const int era = y / 400;  // years from 1980 on: never negative
  const int yearOfEra = y - era * 400;
  // Years are counted from March, so the leap day falls last: March is 0, February 11.
  const int m = time.Month > 2 ? time.Month - 3 : time.Month + 9;
  const int dayOfYear = (153 * m + 2) / 5 + time.Day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1980-01-01, y is 1979, era 4 and dayOfEra 138732, so days is 584388 + 138732 - 719468 =
  // 3652.
  const std::int64_t days = std::int64_t{era} * 146097 + dayOfEra - 719468;
  return days * 86400 + time.Hours * 3600 + time.Minutes * 60 + time.Seconds;
}

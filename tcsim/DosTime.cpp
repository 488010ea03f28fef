/*
 * Checks a fixed-width text for its shape, its digits and its ranges, in that order, and packs it
 * into 32 bits. The shape check has to come first: it fixes the length at 19, and ReadDigits
 * relies on that since it does not check bounds.
 */
#include "tcsim/DosTime.h"

namespace tcsim {
namespace {

bool ReadDigits(std::string_view text, std::size_t pos, std::size_t count, int& value) {
  value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<std::int32_t> PackDosTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':') {
    return std::nullopt;
  }
  int year, month, day, hour, minute, second;
  if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) ||
      !ReadDigits(text, 8, 2, day) || !ReadDigits(text, 11, 2, hour) ||
      !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second)) {
    return std::nullopt;
  }
  // The month is tested before DaysInMonth uses it as an index.
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  // 2024-03-15T10:30:45 packs 44, 3, 15, 10, 30 and 22 into 0x586F53D6.
  std::uint32_t packed =
      (static_cast<std::uint32_t>(year - 1980) << 25) | (static_cast<std::uint32_t>(month) << 21) |
      (static_cast<std::uint32_t>(day) << 16) | (static_cast<std::uint32_t>(hour) << 11) |
      (static_cast<std::uint32_t>(minute) << 5) | static_cast<std::uint32_t>(second / 2);
  // From 2044 on the top bit is set and the result is negative.
  return static_cast<std::int32_t>(packed);
}

}  // namespace tcsim

/*
 * Converts between calendar fields and the packed 32-bit time, and renders it as seconds or text.
 * Fields unpacks the bits for every other reading and checks nothing, so Seconds and Text accept
 * any value. EpochSeconds and SvnDateText first go through CheckCalendarTime, which throws when
 * the fields name no real moment.
 */
#include "model/time/PackedTime.h"

#include <cstdio>

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be within 1 to 12, as it indexes the table; IsCalendarTime tests it before calling.
int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

TPackedTime TPackedTime::FromFields(const TFields& fields) {
  const auto field = [](int value, int shift) {
    return static_cast<std::uint32_t>(value) << shift;
  };
  // A field too large for its bits spills into its neighbour. Seconds lose their lowest bit: 59 is
  // stored as 29 and reads back as 58.
  const std::uint32_t bits = field(fields.Year - 1980, 25) | field(fields.Month, 21) |
                             field(fields.Day, 16) | field(fields.Hours, 11) |
                             field(fields.Minutes, 5) | field(fields.Seconds / 2, 0);
  return TPackedTime(static_cast<std::int32_t>(bits));
}

TPackedTime::TFields TPackedTime::Fields() const {
  TFields fields;
  // Seven bits of year reach from 1980 to 2107.
  fields.Year = 1980 + static_cast<int>(bits_ >> 25);
  fields.Month = static_cast<int>((bits_ >> 21) & 0x0F);
  fields.Day = static_cast<int>((bits_ >> 16) & 0x1F);
  fields.Hours = static_cast<int>((bits_ >> 11) & 0x1F);
  fields.Minutes = static_cast<int>((bits_ >> 5) & 0x3F);
  fields.Seconds = static_cast<int>(bits_ & 0x1F) * 2;
  return fields;
}

bool TPackedTime::IsCalendarTime() const {
  const TFields f = Fields();
  return f.Month >= 1 && f.Month <= 12 && f.Day >= 1 && f.Day <= DaysInMonth(f.Year, f.Month) &&
         f.Hours <= 23 && f.Minutes <= 59 && f.Seconds <= 59;
}

std::int64_t TPackedTime::Seconds() const {
  const TFields f = Fields();
  // Days from civil date.
  const std::int64_t y = f.Year - (f.Month <= 2 ? 1 : 0);
  // Years are counted from March, so a leap day falls at the end of its year, and in eras of 400
  // years, each 146097 days long.
  const std::int64_t era = y / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (f.Month + 9) % 12;
  // Days before the month, counting from March: May has mp = 2, and 308 / 5 = 61, the days of
  // March and April.
  const std::int64_t doy = (153 * mp + 2) / 5 + f.Day - 1;
  const std::int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return days * 86400 + f.Hours * 3600 + f.Minutes * 60 + f.Seconds;
}

void TPackedTime::CheckCalendarTime() const {
  if (!IsCalendarTime()) {
    throw InvalidDateError("Invalid date and time " + Text() + " in timestamp " +
                           std::to_string(ClientValue()));
  }
}

std::int64_t TPackedTime::EpochSeconds() const {
  CheckCalendarTime();
  // Seconds() counts from 0000-03-01; 1970-01-01 is 719468 days later.
  constexpr std::int64_t kEpochDays = 719468;
  // 1980-01-01 is day 723120 by Seconds(), so it gives 3652 days, or 315532800 seconds.
  return Seconds() - kEpochDays * 86400;
}

std::string TPackedTime::SvnDateText() const {
  CheckCalendarTime();
  const TFields f = Fields();
  // Spelled digit by digit: formatting through snprintf cost more than the rest of the
  // revision's header.
  std::string date = "0000-00-00T00:00:00.0Z";
  // Writes the digits from the right, padding with zeros. The check above ensures that each value
  // fits its width.
  auto put = [&](std::size_t at, int value, int width) {
    for (auto i = static_cast<std::size_t>(width); i-- > 0; value /= 10) {
      date[at + i] = static_cast<char>('0' + value % 10);
    }
  };
  put(0, f.Year, 4);
  put(5, f.Month, 2);
  put(8, f.Day, 2);
  put(11, f.Hours, 2);
  put(14, f.Minutes, 2);
  put(17, f.Seconds, 2);
  return date;
}

std::string TPackedTime::Text() const {
  const TFields f = Fields();
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hours,
                f.Minutes, f.Seconds);
  return text;
}

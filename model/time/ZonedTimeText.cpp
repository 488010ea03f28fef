/*
 * Builds each text from a template that already holds the punctuation, then overwrites only the
 * digits at fixed places. The functions use integer arithmetic on their argument alone and share
 * no state.
 */
#include "model/time/ZonedTimeText.h"

namespace {

// Writes value into text[at, at + width) as decimal digits, leading zeros kept.
void PutDigits(std::string& text, std::size_t at, std::int64_t value, int width) {
  // Fills from the right, so digits beyond width are dropped at the left; value must not be
  // negative, as % would then give a negative digit.
  for (auto i = static_cast<std::size_t>(width); i-- > 0; value /= 10) {
    text[at + i] = static_cast<char>('0' + value % 10);
  }
}

}  // namespace

std::string FormatUtcOffset(std::int32_t offsetSeconds) {
  std::string text = "+0000";
  if (offsetSeconds < 0) text[0] = '-';
  // Widened before the negation, since the lowest 32-bit value has no positive counterpart. -12600
  // gives 210 minutes, hence "-0330".
  const std::int64_t minutes =
      (offsetSeconds < 0 ? -std::int64_t{offsetSeconds} : offsetSeconds) / 60;
  PutDigits(text, 1, minutes / 60, 2);
  PutDigits(text, 3, minutes % 60, 2);
  return text;
}

std::string FormatSvnInstant(std::int64_t utcSeconds) {
  // Civil date from days since 1970-01-01, in eras of 400 years counted from 0000-03-01.
  std::int64_t days = utcSeconds / 86400;
  std::int64_t secondOfDay = utcSeconds % 86400;
  // Division rounds toward zero, so -1 gives day 0 and second -1; this turns it into day -1,
  // second 86399.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing: the era's last day, 146096, gives 145999 / 365 = 399,
  // not 400.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Five months from March on make 153 days. Day 306 gives month 10 and day 1, January 1, which
  // belongs to the next calendar year.
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::int64_t day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

  std::string text = "0000-00-00T00:00:00.0Z";
  PutDigits(text, 0, year, 4);
  PutDigits(text, 5, month, 2);
  PutDigits(text, 8, day, 2);
  PutDigits(text, 11, secondOfDay / 3600, 2);
  PutDigits(text, 14, secondOfDay / 60 % 60, 2);
  PutDigits(text, 17, secondOfDay % 60, 2);
  return text;
}

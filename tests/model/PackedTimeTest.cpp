/*
 * Checks a packed time kept as the client's 32-bit number. Times are built with At or from a raw
 * number, then read back through Fields, Text, Seconds and SvnDateText. Comparison must follow the
 * calendar even where the raw number turns negative.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "model/time/PackedTime.h"

namespace {

// A signed compare once put every time from 2044 on before 1980; the client's number must
// be named to be used.
static_assert(!std::is_convertible_v<TPackedTime, std::int32_t>);
static_assert(!std::is_convertible_v<TPackedTime, std::int64_t>);
static_assert(!std::is_convertible_v<std::int32_t, TPackedTime>);

// Seconds are kept in steps of two, so an odd value reads back one lower: 43 becomes 42.
TPackedTime At(int year, int month, int day, int hours = 0, int minutes = 0, int seconds = 0) {
  return TPackedTime::FromFields({year, month, day, hours, minutes, seconds});
}

TEST(PackedTime, OrdersByTimeAcrossTheSignBit) {
  // The year is counted from 1980 in the highest bits: 2043 is 63 and leaves the top bit clear,
  // 2044 is 64 and sets it.
  const TPackedTime ordered[] = {At(1980, 1, 1), At(2043, 12, 31, 23, 59, 58), At(2044, 1, 1),
                                 At(2107, 12, 31, 23, 59, 58)};
  EXPECT_GT(ordered[1].ClientValue(), 0);
  EXPECT_LT(ordered[2].ClientValue(), 0);
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(ordered[i], ordered[i + 1]) << ordered[i].Text() << " vs " << ordered[i + 1].Text();
  }
  EXPECT_EQ(TPackedTime(ordered[2].ClientValue()), ordered[2]);
}

TEST(PackedTime, FieldsSecondsAndTexts) {
  struct Case {
    TPackedTime time;
    TPackedTime::TFields fields;
    const char* text;
  };
  const Case cases[] = {
      {At(2008, 3, 14, 9, 30, 43), {2008, 3, 14, 9, 30, 42}, "2008-03-14 09:30:42"},
      {At(2100, 2, 29), {2100, 2, 29, 0, 0, 0}, "2100-02-29 00:00:00"},  // no calendar day
      {TPackedTime(0), {1980, 0, 0, 0, 0, 0}, "1980-00-00 00:00:00"},
      {TPackedTime(-1), {2107, 15, 31, 31, 63, 62}, "2107-15-31 31:63:62"},
  };
  for (const Case& c : cases) {
    const TPackedTime::TFields f = c.time.Fields();
    // The inner parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{f.Year, f.Month, f.Day, f.Hours, f.Minutes, f.Seconds}),
              (std::array{c.fields.Year, c.fields.Month, c.fields.Day, c.fields.Hours,
                          c.fields.Minutes, c.fields.Seconds}))
        << c.text;
    EXPECT_EQ(c.time.Text(), c.text);
  }
  // Differences count real days: over a leap day, a month's end and the sign bit.
  EXPECT_EQ(At(2008, 3, 1).Seconds() - At(2008, 2, 28, 23, 59, 58).Seconds(), 86400 + 2);
  EXPECT_EQ(At(2044, 1, 1).Seconds() - At(2043, 12, 31, 23, 0, 0).Seconds(), 3600);
  EXPECT_EQ(At(2008, 2, 28).SvnDateText(), "2008-02-28T00:00:00.0Z");
  // 2100 is no leap year: Text prints the fields as they stand, but SvnDateText needs a real day
  // and throws.
  EXPECT_THROW(At(2100, 2, 29).SvnDateText(), InvalidDateError);
}

}  // namespace

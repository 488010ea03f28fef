// The client's time stamps: a packed MS-DOS date and time in one 32-bit value.
#pragma once

#include <compare>
#include <cstdint>
#include <stdexcept>
#include <string>

// Raised for a packed value whose fields name no calendar date and time.
class InvalidDateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The date sits in the high 16 bits (year less 1980 in bits 9 to 15, month in 5 to 8, day in
// 0 to 4), the time in the low 16 bits (hours in 11 to 15, minutes in 5 to 10, seconds halved
// in 0 to 4). The client delivers it as a signed number; it orders by time only as an
// unsigned one (a signed compare puts 2044 and later before 1980), so it is kept unsigned and
// never converts to a number by itself.
class TPackedTime {
 public:
  struct TFields {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
  };

  constexpr TPackedTime() = default;
  constexpr explicit TPackedTime(std::int32_t clientValue)
      : bits_(static_cast<std::uint32_t>(clientValue)) {}
  // Seconds are rounded down to even; fields are not checked.
  static TPackedTime FromFields(const TFields& fields);

  // The value as the client delivered it, for the lines that show it as a number.
  constexpr std::int32_t ClientValue() const { return static_cast<std::int32_t>(bits_); }

  friend constexpr bool operator==(TPackedTime, TPackedTime) = default;
  friend constexpr std::strong_ordering operator<=>(TPackedTime, TPackedTime) = default;

  // The fields as stored, whatever they hold.
  TFields Fields() const;
  // True when the fields name a real date (leap years included) and time of day.
  bool IsCalendarTime() const;
  // Seconds since a fixed day (proleptic Gregorian, valid for any field values); only
  // differences mean something.
  std::int64_t Seconds() const;
  // Seconds since 1970-01-01T00:00:00Z, the fields taken as UTC (as svn:date takes them).
  // Throws InvalidDateError when !IsCalendarTime().
  std::int64_t EpochSeconds() const;
  // "yyyy-mm-ddThh:nn:ss.0Z" as svn:date holds it; no zone conversion. Throws InvalidDateError
  // when !IsCalendarTime().
  std::string SvnDateText() const;
  // "yyyy-mm-dd hh:mm:ss", whatever the fields hold.
  std::string Text() const;

 private:
  void CheckCalendarTime() const;

  std::uint32_t bits_ = 0;
};

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "model/time/TimeZone.h"
#include "model/time/ZonedTimeText.h"

namespace {

TPackedTime At(int year, int month, int day, int hours, int minutes, int seconds = 0) {
  return TPackedTime::FromFields({year, month, day, hours, minutes, seconds});
}

TTimeZone Zone(const char* name) {
  std::string error;
  std::optional<TTimeZone> zone = TTimeZone::Find(name, error);
  EXPECT_TRUE(zone) << name << ": " << error;
  return zone.value_or(TTimeZone());
}

const char* KindName(TLocalTimeKind kind) {
  switch (kind) {
    case TLocalTimeKind::Normal:
      return "normal";
    case TLocalTimeKind::Repeated:
      return "repeated";
    case TLocalTimeKind::Skipped:
      return "skipped";
  }
  return "?";
}

// Each expected instant and offset read off `zdump -v -c YEAR,YEAR+1 ZONE` (tzdata 2025b): the
// two lines of a change give the last second before it and its first, in UT and local time.
TEST(TimeZone, LocalTimesAsZdumpShowsThem) {
  struct Case {
    const char* zone;
    TPackedTime local;
    const char* utc;
    const char* offset;
    TLocalTimeKind kind;
  };
  constexpr auto N = TLocalTimeKind::Normal;
  constexpr auto R = TLocalTimeKind::Repeated;
  constexpr auto S = TLocalTimeKind::Skipped;
  const Case cases[] = {
      // Berlin, winter and summer; 2009's changes at 01:00 UT.
      {"Europe/Berlin", At(2009, 1, 15, 12, 0), "2009-01-15T11:00:00.0Z", "+0100", N},
      {"Europe/Berlin", At(2009, 7, 15, 12, 0), "2009-07-15T10:00:00.0Z", "+0200", N},
      {"Europe/Berlin", At(2009, 3, 29, 1, 59, 58), "2009-03-29T00:59:58.0Z", "+0100", N},
      {"Europe/Berlin", At(2009, 3, 29, 2, 0), "2009-03-29T01:00:00.0Z", "+0100", S},
      {"Europe/Berlin", At(2009, 3, 29, 2, 30), "2009-03-29T01:30:00.0Z", "+0100", S},
      {"Europe/Berlin", At(2009, 3, 29, 3, 0), "2009-03-29T01:00:00.0Z", "+0200", N},
      {"Europe/Berlin", At(2009, 10, 25, 1, 59, 58), "2009-10-24T23:59:58.0Z", "+0200", N},
      {"Europe/Berlin", At(2009, 10, 25, 2, 0), "2009-10-25T00:00:00.0Z", "+0200", R},
      {"Europe/Berlin", At(2009, 10, 25, 2, 59, 58), "2009-10-25T00:59:58.0Z", "+0200", R},
      {"Europe/Berlin", At(2009, 10, 25, 3, 0), "2009-10-25T02:00:00.0Z", "+0100", N},
      // The EU's summer time ended in September up to 1995, in October from 1996.
      {"Europe/Berlin", At(1995, 10, 1, 12, 0), "1995-10-01T11:00:00.0Z", "+0100", N},
      {"Europe/Berlin", At(1996, 10, 1, 12, 0), "1996-10-01T10:00:00.0Z", "+0200", N},
      // New York: the US moved both changes in 2007 (April to March, October to November).
      {"America/New_York", At(2006, 3, 20, 12, 0), "2006-03-20T17:00:00.0Z", "-0500", N},
      {"America/New_York", At(2007, 3, 20, 12, 0), "2007-03-20T16:00:00.0Z", "-0400", N},
      {"America/New_York", At(2006, 11, 1, 12, 0), "2006-11-01T17:00:00.0Z", "-0500", N},
      {"America/New_York", At(2007, 11, 1, 12, 0), "2007-11-01T16:00:00.0Z", "-0400", N},
      {"America/New_York", At(2006, 4, 2, 2, 30), "2006-04-02T07:30:00.0Z", "-0500", S},
      {"America/New_York", At(2007, 3, 11, 2, 30), "2007-03-11T07:30:00.0Z", "-0500", S},
      {"America/New_York", At(2007, 11, 4, 1, 30), "2007-11-04T05:30:00.0Z", "-0400", R},
      // Past the files' own list: their TZ string's rule.
      {"America/New_York", At(2100, 11, 7, 1, 30), "2100-11-07T05:30:00.0Z", "-0400", R},
      {"America/New_York", At(2100, 11, 7, 2, 0), "2100-11-07T07:00:00.0Z", "-0500", N},
      // Sydney: summer over the turn of the year; clocks back in April, forward in October.
      {"Australia/Sydney", At(2007, 1, 15, 12, 0), "2007-01-15T01:00:00.0Z", "+1100", N},
      {"Australia/Sydney", At(2007, 7, 15, 12, 0), "2007-07-15T02:00:00.0Z", "+1000", N},
      {"Australia/Sydney", At(2007, 3, 25, 2, 30), "2007-03-24T15:30:00.0Z", "+1100", R},
      {"Australia/Sydney", At(2007, 10, 28, 2, 30), "2007-10-27T16:30:00.0Z", "+1000", S},
      {"Australia/Sydney", At(2107, 10, 2, 2, 30), "2107-10-01T16:30:00.0Z", "+1000", S},
      // Kolkata: half an hour, no daylight time; the day changes in UTC.
      {"Asia/Kolkata", At(2009, 5, 4, 3, 0), "2009-05-03T21:30:00.0Z", "+0530", N},
      {"Asia/Kolkata", At(1980, 1, 1, 0, 0), "1979-12-31T18:30:00.0Z", "+0530", N},
      // Windows names and letter case find the same zones.
      {"W. Europe Standard Time", At(2009, 10, 25, 2, 30), "2009-10-25T00:30:00.0Z", "+0200", R},
      {"Eastern Standard Time", At(2007, 3, 20, 12, 0), "2007-03-20T16:00:00.0Z", "-0400", N},
      {"india standard time", At(2009, 5, 4, 3, 0), "2009-05-03T21:30:00.0Z", "+0530", N},
      {"europe/berlin", At(2009, 7, 15, 12, 0), "2009-07-15T10:00:00.0Z", "+0200", N},
      // UTC: the digits as stored.
      {"UTC", At(2009, 3, 29, 2, 30), "2009-03-29T02:30:00.0Z", "+0000", N},
  };
  for (const Case& c : cases) {
    const TZonedTime zoned = Zone(c.zone).FromLocal(c.local);
    const std::string what = std::string(c.zone) + " " + c.local.Text();
    EXPECT_EQ(FormatSvnInstant(zoned.UtcSeconds), c.utc) << what;
    EXPECT_EQ(FormatUtcOffset(zoned.OffsetSeconds), c.offset) << what;
    EXPECT_STREQ(KindName(zoned.Kind), KindName(c.kind)) << what;
    // The offset always restores the stored digits.
    EXPECT_EQ(zoned.UtcSeconds + zoned.OffsetSeconds, c.local.EpochSeconds()) << what;
  }
}

TEST(TimeZone, NamesFoundAndRefused) {
  struct Case {
    const char* name;
    const char* found;  // nullptr: refused
    bool utc;
  };
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin", false},
      {"EUROPE/BERLIN", "Europe/Berlin", false},
      {"W. Europe Standard Time", "Europe/Berlin", false},
      {"Asia/Calcutta", "Asia/Calcutta", false},  // a link keeps its own name
      {"UTC", "UTC", true},
      {"utc", "UTC", true},
      {"Etc/UTC", "Etc/UTC", true},
      {"Africa/Abidjan", "Africa/Abidjan", true},  // on UTC all along: converts nothing
      {"Europe/Berln", nullptr, false},
      {"", nullptr, false},
      {"Europe/Berlin ", nullptr, false},
  };
  for (const Case& c : cases) {
    std::string error;
    const std::optional<TTimeZone> zone = TTimeZone::Find(c.name, error);
    if (c.found == nullptr) {
      EXPECT_FALSE(zone) << c.name;
      EXPECT_NE(error.find(std::string("\"") + c.name + "\""), std::string::npos) << error;
      EXPECT_NE(error.find("Unknown time zone"), std::string::npos) << error;
    } else {
      ASSERT_TRUE(zone) << c.name << ": " << error;
      EXPECT_EQ(zone->Name(), c.found);
      EXPECT_EQ(zone->IsUtc(), c.utc) << c.name;
    }
  }
  std::string error;
  EXPECT_FALSE(TTimeZone::Find("berlin", error));
  EXPECT_NE(error.find("did you mean Europe/Berlin?"), std::string::npos) << error;
  EXPECT_FALSE(TzdataVersion().empty());
}

#ifndef _WIN32
// TZ set for the test, and put back as it was.
class ScopedTz {
 public:
  explicit ScopedTz(const char* value) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    if (value != nullptr) {
      setenv("TZ", value, 1);
    } else {
      unsetenv("TZ");
    }
  }
  ~ScopedTz() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TimeZone, LocalIsTheZoneThatTzNames) {
  struct Case {
    const char* tz;
    const char* found;  // nullptr: refused
  };
  const Case cases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {":America/New_York", "America/New_York"},
      {"/usr/share/zoneinfo/Asia/Kolkata", "Asia/Kolkata"},
      {":/usr/share/zoneinfo/posix/Australia/Sydney", "Australia/Sydney"},
      {"", "UTC"},
      {"Nowhere/Else", nullptr},
  };
  for (const Case& c : cases) {
    ScopedTz tz(c.tz);
    std::string error;
    const std::optional<TTimeZone> zone = TTimeZone::Find("local", error);
    if (c.found == nullptr) {
      EXPECT_FALSE(zone) << c.tz;
      EXPECT_NE(error.find("\"Nowhere/Else\" (from TZ)"), std::string::npos) << error;
    } else {
      ASSERT_TRUE(zone) << c.tz << ": " << error;
      EXPECT_EQ(zone->Name(), c.found) << c.tz;
    }
  }
  ScopedTz berlin("Europe/Berlin");
  EXPECT_EQ(Zone("LOCAL").FromLocal(At(2009, 7, 15, 12, 0)).UtcSeconds,
            At(2009, 7, 15, 10, 0).EpochSeconds());
  // Without TZ, /etc/localtime names the zone; whatever this machine holds, it is known.
  ScopedTz unset(nullptr);
  EXPECT_FALSE(Zone("local").Name().empty());
}
#else
TEST(TimeZone, LocalIsTheZoneWindowsIsSetTo) {
  // Wine reports a Windows zone name chosen from the host's zone; CLDR maps every one.
  EXPECT_FALSE(Zone("local").Name().empty());
}
#endif

TEST(TimeZone, InvalidDatesRaise) {
  EXPECT_THROW(Zone("Europe/Berlin").FromLocal(TPackedTime(0)), InvalidDateError);
  EXPECT_THROW(TTimeZone().FromLocal(At(2100, 2, 29, 0, 0)), InvalidDateError);
}

TEST(ZonedTimeText, OffsetsAndInstants) {
  const std::pair<std::int32_t, const char*> offsets[] = {{0, "+0000"},      {7200, "+0200"},
                                                          {-12600, "-0330"}, {19800, "+0530"},
                                                          {50400, "+1400"},  {-36000, "-1000"}};
  for (const auto& [seconds, text] : offsets) EXPECT_EQ(FormatUtcOffset(seconds), text);
  const std::pair<std::int64_t, const char*> instants[] = {
      {0, "1970-01-01T00:00:00.0Z"},          {1241440800, "2009-05-04T12:40:00.0Z"},
      {-1, "1969-12-31T23:59:59.0Z"},         {951782400, "2000-02-29T00:00:00.0Z"},
      {4354819199, "2107-12-31T23:59:59.0Z"},
  };
  for (const auto& [seconds, text] : instants) EXPECT_EQ(FormatSvnInstant(seconds), text);
  // The same text as the stored digits give, without a zone.
  const TPackedTime stored = At(2044, 1, 1, 0, 0);
  EXPECT_EQ(FormatSvnInstant(stored.EpochSeconds()), stored.SvnDateText());
}

}  // namespace

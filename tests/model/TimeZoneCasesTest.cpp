// The build's time-zone table against Python's zoneinfo over every tzdata zone (the cases
// zone_cases.py writes before this test runs).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "model/time/TimeZone.h"

namespace {

TEST(TimeZoneCases, EveryZoneAsZoneinfoComputesIt) {
  std::ifstream cases(VARNEL_ZONE_CASES);
  ASSERT_TRUE(cases) << "cannot read " << VARNEL_ZONE_CASES;
  // One entry per zone name, so each zone is looked up once however many lines name it; a failed
  // lookup stays as an empty optional.
  std::map<std::string, std::optional<TTimeZone>> zones;
  std::size_t checked = 0;
  std::size_t differed = 0;
  std::string line;
  while (std::getline(cases, line)) {
    std::istringstream fields(line);
    std::string name;
    TPackedTime::TFields local;
    std::int64_t utc = 0;
    std::int32_t offset = 0;
    std::string kind;
    fields >> name >> local.Year >> local.Month >> local.Day >> local.Hours >> local.Minutes >>
        local.Seconds >> utc >> offset >> kind;
    // A line with too few fields or a non-number, even a blank one, ends the test here, since
    // later lines could not be trusted to line up either.
    ASSERT_TRUE(fields) << "bad line: " << line;
    auto [zone, added] = zones.try_emplace(name);
    if (added) {
      std::string error;
      zone->second = TTimeZone::Find(name, error);
      EXPECT_TRUE(zone->second) << error;
    }
    // The failed lookup was reported when the name was first met; its lines are passed over and
    // not counted in checked.
    if (!zone->second) continue;
    const TZonedTime zoned = zone->second->FromLocal(TPackedTime::FromFields(local));
    const char* got = zoned.Kind == TLocalTimeKind::Normal     ? "normal"
                      : zoned.Kind == TLocalTimeKind::Repeated ? "repeated"
                                                               : "skipped";
    ++checked;
    // kind is a std::string, so this compares the words themselves, which must be spelled as in
    // the cases file.
    if (zoned.UtcSeconds != utc || zoned.OffsetSeconds != offset || kind != got) {
      // The first few name the fault; the count says how wide it is.
      if (++differed <= 20) {
        ADD_FAILURE() << line << ": got " << zoned.UtcSeconds << " " << zoned.OffsetSeconds << " "
                      << got;
      }
    }
  }
  EXPECT_EQ(differed, 0u) << "of " << checked;
  // An empty cases file would leave differed at 0 and pass; this demands at least 301 distinct
  // names, found or not.
  EXPECT_GT(zones.size(), 300u);
}

}  // namespace

// Client times as the local time of a zone: the true UTC instant of each, by the zone's rules
// for its date (daylight saving, and the rules' own changes over the years), from the table
// made at build time from tzdata, so that one name gives one result on every platform.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/time/PackedTime.h"

namespace zone_table {
struct TRules;
}

// How a local time maps onto the zone's UTC instants.
enum class TLocalTimeKind {
  Normal,
  // In the hour that the end of daylight saving repeats: the earlier instant (still in
  // daylight time) is taken.
  Repeated,
  // In the hour that the start of daylight saving skips: no instant shows it; it is read under
  // the offset in force before the change.
  Skipped,
};

struct TZonedTime {
  // Seconds since 1970-01-01T00:00:00Z.
  std::int64_t UtcSeconds = 0;
  // East of UTC. UtcSeconds + OffsetSeconds always gives the local time's own digits, so a
  // skipped time carries the offset it was read under, not the one in force at its instant.
  std::int32_t OffsetSeconds = 0;
  TLocalTimeKind Kind = TLocalTimeKind::Normal;
};

class TTimeZone {
 public:
  // UTC: the digits as stored, no conversion.
  TTimeZone() = default;

  // An IANA name ("Europe/Berlin"), a Windows zone name as tzutil /l lists it ("W. Europe
  // Standard Time"), "local" (this machine's zone) or "UTC". Names are matched as spelled
  // first, then regardless of ASCII letter case ("europe/berlin"): no two names in the table
  // differ by case alone. Unknown: nullopt, and error says why.
  static std::optional<TTimeZone> Find(std::string_view name, std::string& error);

  // The IANA name the zone was found under ("Europe/Berlin" for "W. Europe Standard Time" or
  // for "local" on a machine in Berlin), or "UTC".
  const std::string& Name() const { return name_; }
  // True for UTC and for zones on UTC all the years a packed time holds (Etc/UTC): local
  // times are their digits as stored.
  bool IsUtc() const { return rules_ == nullptr; }

  // The local time's instant. Throws InvalidDateError when !time.IsCalendarTime().
  TZonedTime FromLocal(TPackedTime time) const;

 private:
  TTimeZone(std::string name, const zone_table::TRules* rules)
      : name_(std::move(name)), rules_(rules) {}

  std::string name_ = "UTC";
  const zone_table::TRules* rules_ = nullptr;
};

// The tzdata release that the table was made from ("2025b").
std::string_view TzdataVersion();
// The IANA zone and link names that Find knows, sorted bytewise.
std::vector<std::string_view> TimeZoneNames();

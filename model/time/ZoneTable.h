// The time-zone table made at build time from tzdata (cmake/MakeZoneTable.py): the UTC
// offsets in force from 1980 to 2107 for every zone that tzdata or CLDR's Windows map names.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zone_table {

// Changes count seconds from 1979-12-30T00:00:00Z, a day before the first local time of 1980
// anywhere, so that 32 bits reach past 2107.
constexpr std::int64_t kChangeBase = 315360000;

// From the instant At (seconds after kChangeBase, UTC) on, local time is UTC + Offset.
struct TChange {
  std::uint32_t At;
  std::int32_t Offset;
};

// One zone's rules: the offset in force before its first change, and its changes, in time
// order, as kChanges[First .. First + Count). Zones alike from 1980 on share one entry.
struct TRules {
  std::int32_t InitialOffset;
  std::uint32_t First;
  std::uint32_t Count;
};

// An IANA zone or link name and its rules (an index into kRules).
struct TZoneEntry {
  const char* Name;
  std::uint32_t Rules;
};

// A Windows zone name (as the registry and tzutil /l name it) and the IANA name CLDR maps it
// to for territory "001".
struct TWindowsEntry {
  const char* Name;
  const char* Zone;
};

// The tzdata release the table was made from ("2025b").
extern const char kTzdataVersion[];
extern const TChange kChanges[];
extern const std::size_t kChangeCount;
extern const TRules kRules[];
extern const std::size_t kRuleCount;
extern const TZoneEntry kZones[];
extern const std::size_t kZoneCount;
extern const TWindowsEntry kWindowsZones[];
extern const std::size_t kWindowsZoneCount;

}  // namespace zone_table

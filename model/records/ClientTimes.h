// The client's times read in the zones they were made in (RunZones.h): each file revision's
// and label's instant, the key that orders them, and the texts the outputs write of them.
#pragma once

#include <cstdint>
#include <string>

#include "model/base/RunContext.h"
#include "model/records/LoadedRecords.h"

// With zones, sets every file revision's and label's Instant, says at level 1 how many fall in
// an hour that a change of the clocks repeats or skips (and each of them at level 2), and
// orders the file revisions by their instants (Ordering.h). Without zones it does nothing:
// the times are the digits as stored, in the client's order.
void ZoneClientTimes(TLoadedRecords& records, const TRunContext& run);

// The key that orders records by time: the instant once times are read in a zone, else the
// packed value, which orders as the digits do.
template <typename Record>
std::int64_t TimeKey(const Record& record) {
  return record.Zoned ? record.Instant.UtcSeconds
                      : std::int64_t{static_cast<std::uint32_t>(record.Timestamp.ClientValue())};
}

// The seconds from a's time to b's: between instants once zoned, else between the digits.
template <typename Record>
std::int64_t SecondsBetween(const Record& a, const Record& b) {
  if (a.Zoned && b.Zoned) return b.Instant.UtcSeconds - a.Instant.UtcSeconds;
  return b.Timestamp.Seconds() - a.Timestamp.Seconds();
}

// A record's instant and its zone's offset then; unzoned, the digits taken as UTC. Throws
// InvalidDateError for a time that names no calendar date and time.
template <typename Record>
TZonedTime InstantOf(const Record& record) {
  const std::int64_t digits = record.Timestamp.EpochSeconds();
  return record.Zoned ? record.Instant : TZonedTime{digits, 0, TLocalTimeKind::Normal};
}

// svn:date of a record's time, "yyyy-mm-ddThh:nn:ss.0Z": the true UTC once zoned, else the
// digits as stored. Throws InvalidDateError as InstantOf does.
std::string SvnDateOf(const TTCFileRevisionRecord& revision);
std::string SvnDateOf(const TTCLabelRecord& label);
// "2009-05-04 12:40:00", the UTC of a zoned record's instant, for the audit; "" when not
// zoned or not a calendar time.
std::string UtcTextOf(const TTCFileRevisionRecord& revision);
std::string UtcTextOf(const TTCLabelRecord& label);

/*
 * Turns the client's stored digits into UTC instants and writes those instants as text.
 * ZoneClientTimes converts each timestamp through ReadIn, file revisions in their author's zone
 * and labels in the run's, tallies the doubtful ones through NoteOddHour, and sorts the file
 * revisions again at the end. It sets Instant and Zoned together, and the text functions choose by
 * Zoned, so until it has run they give the stored digits or an empty text.
 */
#include "model/records/ClientTimes.h"

#include "model/base/RunLog.h"
#include "model/records/Ordering.h"
#include "model/time/ZonedTimeText.h"

namespace {

// Seconds from TPackedTime::Seconds()'s fixed day to 1970-01-01.
std::int64_t EpochOfSeconds() {
  // Any valid date gives the same difference: the date cancels out and leaves the distance between
  // the two starting days.
  const TPackedTime first = TPackedTime::FromFields({1980, 1, 1, 0, 0, 0});
  return first.Seconds() - first.EpochSeconds();
}

// A time that names no calendar time has no instant: it is put where its digits, read under
// the zone's first offset of the year, would put it, and whoever writes it fails as unzoned.
TZonedTime ReadIn(const TTimeZone& zone, TPackedTime time, std::int64_t epochOfSeconds) {
  if (time.IsCalendarTime()) return zone.FromLocal(time);
  TPackedTime::TFields start = time.Fields();
  start.Month = start.Day = 1;
  start.Hours = start.Minutes = start.Seconds = 0;
  const TPackedTime yearStart = TPackedTime::FromFields(start);
  // Falls back to offset 0 when even 1 January of that year is no calendar time.
  const std::int32_t offset =
      yearStart.IsCalendarTime() ? zone.FromLocal(yearStart).OffsetSeconds : 0;
  // UTC is local time less the offset: digits of 12:00 with an offset of 3600 give 11:00. Normal
  // keeps such a time out of the odd-hour counts.
  return {time.Seconds() - epochOfSeconds - offset, offset, TLocalTimeKind::Normal};
}

struct TOddHours {
  std::int64_t Repeated = 0;
  std::int64_t Skipped = 0;
};

// Counts a time of a repeated or skipped hour and names it at level 2.
template <typename Describe>
void NoteOddHour(const TRunContext& data, const TTimeZone& zone, TPackedTime time,
                 const TZonedTime& instant, TOddHours& odd, Describe&& describe) {
  if (instant.Kind == TLocalTimeKind::Normal) return;
  const bool repeated = instant.Kind == TLocalTimeKind::Repeated;
  ++(repeated ? odd.Repeated : odd.Skipped);
  LogLineWith(data, 2, [&] {
    return describe() + " at " + time.Text() + " falls in the hour that " + zone.Name() +
           (repeated ? " repeats; it is taken as the earlier " : " skips; it is read as ") +
           FormatSvnInstant(instant.UtcSeconds) + " (" + FormatUtcOffset(instant.OffsetSeconds) +
           ")";
  });
}

std::string Plural(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

template <typename Record>
std::string UtcText(const Record& record) {
  // Zoned is also set on times that name no calendar time, whose instant is only a sorting
  // position, so both conditions are needed.
  if (!record.Zoned || !record.Timestamp.IsCalendarTime()) return std::string();
  // "yyyy-mm-ddThh:nn:ss.0Z" in the client's own form beside it, "yyyy-mm-dd hh:mm:ss".
  std::string text = FormatSvnInstant(record.Instant.UtcSeconds);
  text[10] = ' ';
  // Drops ".0Z", leaving 19 of the 22 characters.
  text.resize(text.size() - 3);
  return text;
}

}  // namespace

void ZoneClientTimes(TLoadedRecords& records, const TRunContext& run) {
  if (!run.Zones.Any()) return;
  const std::int64_t epochOfSeconds = EpochOfSeconds();
  TOddHours odd;
  // Users are few and revisions many: each user's zone is looked up once.
  const std::string* lastUser = nullptr;
  const TTimeZone* lastZone = nullptr;
  for (const auto& revision : records.FileRevisions) {
    if (lastUser == nullptr || *lastUser != revision->Author) {
      lastUser = &revision->Author;
      lastZone = &run.Zones.ForUser(revision->Author);
    }
    revision->Instant = ReadIn(*lastZone, revision->Timestamp, epochOfSeconds);
    revision->Zoned = true;
    NoteOddHour(run, *lastZone, revision->Timestamp, revision->Instant, odd, [&] {
      // The look-up is a binary search, so Files must already ascend by ID; a file not found just
      // leaves its name out of the line.
      const TTCFileRecord* file = FindFileByID(records.Files, revision->ParentID);
      return "File revision " + (file != nullptr ? file->Name + " " : std::string()) +
             revision->Name + " (ID " + std::to_string(revision->ID) + ") of " + revision->Author;
    });
  }
  const TTimeZone& runZone = run.Zones.Run();
  for (const auto& label : records.Labels) {
    label->Instant = ReadIn(runZone, label->Timestamp, epochOfSeconds);
    label->Zoned = true;
    NoteOddHour(run, runZone, label->Timestamp, label->Instant, odd,
                [&] { return "Label " + label->Name + " (ID " + std::to_string(label->ID) + ")"; });
  }
  // One repeated and two skipped times read "1 time falls in an hour ... and 2 in hours ...".
  if (odd.Repeated + odd.Skipped > 0) {
    LogLine(run, 1,
            Plural(odd.Repeated, "time falls", "times fall") +
                " in an hour that the clocks repeat (each taken as its earlier instant) and " +
                Plural(odd.Skipped, "in an hour", "in hours") +
                " that they skip (each read under the offset before the change)");
  }
  // Must follow the loop, since the sort key is the instant. Zones can change the order: 12:00 at
  // +02:00 is 10:00 UTC and now precedes 11:00 at +00:00.
  SortFileRevisions(records.FileRevisions);
}

std::string SvnDateOf(const TTCFileRevisionRecord& revision) {
  if (!revision.Zoned) return revision.Timestamp.SvnDateText();
  // InstantOf throws for a time that names no calendar time, so the substitute instant from ReadIn
  // never becomes an svn:date.
  return FormatSvnInstant(InstantOf(revision).UtcSeconds);
}

std::string SvnDateOf(const TTCLabelRecord& label) {
  if (!label.Zoned) return label.Timestamp.SvnDateText();
  return FormatSvnInstant(InstantOf(label).UtcSeconds);
}

std::string UtcTextOf(const TTCFileRevisionRecord& revision) { return UtcText(revision); }
std::string UtcTextOf(const TTCLabelRecord& label) { return UtcText(label); }

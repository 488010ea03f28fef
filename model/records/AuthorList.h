// The Team Coherence users who made the loaded file revisions, as the lines of an author map
// for the user to complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/base/Mappings.h"
#include "model/records/LoadedRecords.h"
#include "model/time/PackedTime.h"

struct TAuthorEntry {
  std::string User;
  std::string Mapped;  // the current mapping, or the user name itself
  std::string Zone;    // the zone the user's line gives, as written; "" for none
  std::int64_t FileRevisions = 0;
  TPackedTime First;  // the user's oldest and newest file revision
  TPackedTime Last;
  // With zones: those two by their instants, whose UTC the summary shows.
  bool Zoned = false;
  std::int64_t FirstUtc = 0;
  std::int64_t LastUtc = 0;
};

// One entry per user of FileRevisions, sorted by user name (bytewise).
std::vector<TAuthorEntry> CollectAuthors(const TLoadedRecords& records, const TMappings& mappings);

// True when an author map line can name `user`: a line's name ends at its first "=" and the
// line at a line break, and a NUL ends the whole text.
bool MapLineCanName(const std::string& user);

// "user=mapped\n" per entry, "user=mapped\tZone\n" where the user's line gives a zone: the
// author map's own form, which reads back as the same mapping.
// Users that no line can name are left out; users that the map takes for one (their names
// equal but for letter case) are listed once, under the first of them.
std::string AuthorMapText(const std::vector<TAuthorEntry>& authors);

// The level-0 lines that say what AuthorMapText left out or merged.
std::vector<std::string> AuthorMapNotes(const std::vector<TAuthorEntry>& authors);

// Lines for a reader: the count of users and file revisions with the first and last date, then
// one line per user with the same figures.
std::vector<std::string> AuthorSummaryLines(const std::vector<TAuthorEntry>& authors);

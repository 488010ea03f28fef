/*
 * Gathers the users of the loaded file revisions and turns them into an author map, notes on what
 * that map cannot express, and summary lines. CollectAuthors makes one entry per exact spelling,
 * sorted by name, and the other functions work from that list. The map ignores letter case, so
 * AuthorMapText and AuthorMapNotes fold names in the same way and both treat the first spelling in
 * the list as the one that counts.
 */
#include "model/records/AuthorList.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>

#include "model/time/ZonedTimeText.h"
#include "platform/Text.h"

namespace {

// "yyyy-mm-dd hh:mm:ss UTC" of an instant.
std::string UtcText(std::int64_t utcSeconds) {
  std::string text = FormatSvnInstant(utcSeconds);
  // Index 10 follows the ten characters of "yyyy-mm-dd": it is the separator between date and
  // time.
  text[10] = ' ';
  text.resize(text.size() - 3);
  return text + " UTC";
}

// The span supplies only the times, in UTC when it is zoned and as recorded otherwise; the count
// comes separately so that a total can be shown with a combined span.
std::string Figures(std::int64_t revisions, const TAuthorEntry& span) {
  return std::to_string(revisions) + " file revision" + (revisions == 1 ? "" : "s") + ", " +
         (span.Zoned ? UtcText(span.FirstUtc) + " to " + UtcText(span.LastUtc)
                     : span.First.Text() + " to " + span.Last.Text());
}

// A name as a log line shows it, line breaks and NULs spelled out.
std::string Quoted(const std::string& name) {
  std::string text = "\"";
  for (char c : name) {
    if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c == '\0') {
      text += "\\0";
    } else {
      text += c;
    }
  }
  return text + "\"";
}

}  // namespace

// The key keeps letter case, so "Bob" and "bob" become two entries, with "Bob" first because
// capitals sort lower.
std::vector<TAuthorEntry> CollectAuthors(const TLoadedRecords& records, const TMappings& mappings) {
  std::map<std::string, TAuthorEntry> byUser;
  for (const auto& revision : records.FileRevisions) {
    auto [it, added] = byUser.try_emplace(revision->Author);
    TAuthorEntry& entry = it->second;
    if (added) {
      entry.User = revision->Author;
      entry.Mapped = AuthorForUser(mappings, revision->Author);
      entry.Zone = AuthorZoneForUser(mappings, revision->Author);
      // Starting from a real revision matters: a default value could otherwise win the minimum or
      // maximum below.
      entry.First = entry.Last = revision->Timestamp;
      entry.Zoned = revision->Zoned;
      entry.FirstUtc = entry.LastUtc = revision->Instant.UtcSeconds;
    }
    ++entry.FileRevisions;
    entry.First = std::min(entry.First, revision->Timestamp);
    entry.Last = std::max(entry.Last, revision->Timestamp);
    entry.FirstUtc = std::min(entry.FirstUtc, revision->Instant.UtcSeconds);
    entry.LastUtc = std::max(entry.LastUtc, revision->Instant.UtcSeconds);
  }
  std::vector<TAuthorEntry> authors;
  authors.reserve(byUser.size());
  for (auto& [user, entry] : byUser) authors.push_back(std::move(entry));
  return authors;
}

bool MapLineCanName(const std::string& user) {
  // The explicit length 4 keeps the NUL in the set; a view made from the bare literal would end
  // before it.
  return user.find_first_of(std::string_view("=\r\n\0", 4)) == std::string::npos;
}

std::string AuthorMapText(const std::vector<TAuthorEntry>& authors) {
  std::string text;
  std::unordered_set<std::string> listed;  // upper-cased, as the map compares names
  for (const TAuthorEntry& entry : authors) {
    // A name that no line can hold is skipped before the insert. Of "BOB" and "Bob", only "BOB",
    // which sorts first, gets a line.
    if (!MapLineCanName(entry.User) || !listed.insert(platform::UpperCase(entry.User)).second) {
      continue;
    }
    text += entry.User + "=" + entry.Mapped;
    if (!entry.Zone.empty()) text += kAuthorZoneSeparator + entry.Zone;
    text += "\n";
  }
  return text;
}

// Notes on unusable names come first, then one note for each group of spellings that fold
// together.
std::vector<std::string> AuthorMapNotes(const std::vector<TAuthorEntry>& authors) {
  std::vector<std::string> notes;
  std::map<std::string, std::vector<const TAuthorEntry*>> byFoldedName;
  std::vector<const std::vector<const TAuthorEntry*>*> groups;
  for (const TAuthorEntry& entry : authors) {
    if (!MapLineCanName(entry.User)) {
      notes.push_back("User " + Quoted(entry.User) +
                      " is left out of the author list: no author map line can name a user "
                      "with \"=\", a line break or a NUL; its revisions keep that name as "
                      "their author");
      continue;
    }
    auto& group = byFoldedName[platform::UpperCase(entry.User)];
    group.push_back(&entry);
    // Testing for exactly two adds a group once, however many spellings follow. The pointer stays
    // valid because a std::map does not move its elements when others are inserted.
    if (group.size() == 2) groups.push_back(&group);
  }
  for (const auto* group : groups) {
    std::string names;
    for (const TAuthorEntry* entry : *group) {
      names += (names.empty() ? "" : ", ") + Quoted(entry->User);
    }
    // The front entry is the one AuthorMapText lists, provided both get the same list and fold
    // names alike.
    const TAuthorEntry& first = *group->front();
    notes.push_back("Users " + names +
                    " are one name to the author map, which ignores letter case: listed once, "
                    "as " +
                    Quoted(first.User) + "=" + Quoted(first.Mapped) + ", which maps all of them");
  }
  return notes;
}

// A total of zero marks the first entry, whose times are taken unconditionally; this relies on
// each entry counting at least one revision, as CollectAuthors ensures. Users with 3 and 1
// revisions give "2 users, 4 file revisions" and the joint span, and an empty list gives "0 users,
// no file revisions".
std::vector<std::string> AuthorSummaryLines(const std::vector<TAuthorEntry>& authors) {
  std::int64_t total = 0;
  TAuthorEntry all;
  for (const TAuthorEntry& entry : authors) {
    if (total == 0 || entry.First < all.First) all.First = entry.First;
    if (total == 0 || entry.Last > all.Last) all.Last = entry.Last;
    if (total == 0 || entry.FirstUtc < all.FirstUtc) all.FirstUtc = entry.FirstUtc;
    if (total == 0 || entry.LastUtc > all.LastUtc) all.LastUtc = entry.LastUtc;
    all.Zoned = entry.Zoned;
    total += entry.FileRevisions;
  }
  std::vector<std::string> lines;
  lines.push_back(std::to_string(authors.size()) + " user" + (authors.size() == 1 ? "" : "s") +
                  (total == 0 ? ", no file revisions" : ", " + Figures(total, all)));
  for (const TAuthorEntry& entry : authors) {
    lines.push_back("  " + entry.User + ": " + Figures(entry.FileRevisions, entry));
  }
  return lines;
}

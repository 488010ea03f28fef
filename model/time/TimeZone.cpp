#include "model/time/TimeZone.h"

#include <algorithm>

#include "model/time/ZoneTable.h"
#include "platform/LocalZone.h"

namespace {

using zone_table::TChange;
using zone_table::TRules;

constexpr std::string_view kUtcName = "UTC";
constexpr std::string_view kLocalName = "local";

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The entry of a sorted table named name: as spelled, else regardless of letter case.
template <typename Entry>
const Entry* FindEntry(const Entry* entries, std::size_t count, std::string_view name) {
  const Entry* end = entries + count;
  const Entry* at = std::lower_bound(entries, end, name, [](const Entry& e, std::string_view n) {
    return std::string_view(e.Name) < n;
  });
  if (at != end && std::string_view(at->Name) == name) return at;
  for (const Entry* e = entries; e != end; ++e) {
    if (EqualsIgnoringCase(e->Name, name)) return e;
  }
  return nullptr;
}

// A zone whose last part is name ("Berlin" for Europe/Berlin), for the message.
const char* ZoneEndingIn(std::string_view name) {
  for (std::size_t i = 0; i < zone_table::kZoneCount; ++i) {
    std::string_view zone = zone_table::kZones[i].Name;
    const std::size_t slash = zone.rfind('/');
    if (slash != std::string_view::npos && EqualsIgnoringCase(zone.substr(slash + 1), name)) {
      return zone_table::kZones[i].Name;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<TTimeZone> TTimeZone::Find(std::string_view name, std::string& error) {
  if (EqualsIgnoringCase(name, kUtcName)) return TTimeZone();
  std::string source;
  std::string systemName;
  if (EqualsIgnoringCase(name, kLocalName)) {
    const std::optional<platform::TLocalZoneName> local = platform::LocalZoneName(error);
    if (!local) return std::nullopt;
    systemName = local->Name;
    source = local->Source;
    name = systemName;
  }
  const zone_table::TZoneEntry* zone = FindEntry(zone_table::kZones, zone_table::kZoneCount, name);
  if (zone == nullptr) {
    if (const zone_table::TWindowsEntry* windows =
            FindEntry(zone_table::kWindowsZones, zone_table::kWindowsZoneCount, name)) {
      zone = FindEntry(zone_table::kZones, zone_table::kZoneCount, windows->Zone);
    }
  }
  if (zone == nullptr) {
    // Appended piece by piece: MinGW's g++ 12 warns (-Wrestrict, wrongly) on a chain of +.
    error = source.empty() ? "Unknown time zone \"" : "The time zone of this machine, \"";
    error.append(name);
    if (source.empty()) {
      error.append("\"");
    } else {
      error.append("\" (from ").append(source).append("), is not known");
    }
    error.append(
        ": it is no IANA zone name (such as Europe/Berlin) or Windows zone name (such "
        "as W. Europe Standard Time) of tzdata ");
    error.append(zone_table::kTzdataVersion);
    if (const char* near = ZoneEndingIn(name)) {
      error.append("; did you mean ").append(near).append("?");
    }
    return std::nullopt;
  }
  const TRules& rules = zone_table::kRules[zone->Rules];
  // A zone on UTC all along (Etc/UTC, Africa/Abidjan) converts nothing either.
  if (rules.Count == 0 && rules.InitialOffset == 0) return TTimeZone(zone->Name, nullptr);
  return TTimeZone(zone->Name, &rules);
}

TZonedTime TTimeZone::FromLocal(TPackedTime time) const {
  const std::int64_t local = time.EpochSeconds();
  if (rules_ == nullptr) return {local, 0, TLocalTimeKind::Normal};
  const TChange* changes = zone_table::kChanges + rules_->First;
  const std::size_t count = rules_->Count;
  const auto at = [&](std::size_t i) { return zone_table::kChangeBase + changes[i].At; };
  const auto offsetBefore = [&](std::size_t i) {
    return i == 0 ? rules_->InitialOffset : changes[i - 1].Offset;
  };
  // The changes whose local time, read under the offset before them, has come. These local
  // times rise with the changes, since no change begins in the hour that another skips or
  // repeats (the table's maker checks that).
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (at(mid) + offsetBefore(mid) <= local) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  const std::size_t passed = low;
  std::int32_t offset = offsetBefore(passed);
  TLocalTimeKind kind = TLocalTimeKind::Normal;
  if (passed > 0 && offset > offsetBefore(passed - 1) && local < at(passed - 1) + offset) {
    // Clocks went forward over this time: read it as the clocks before the change read it.
    offset = offsetBefore(passed - 1);
    kind = TLocalTimeKind::Skipped;
  } else if (passed < count && changes[passed].Offset < offset &&
             local >= at(passed) + changes[passed].Offset) {
    // Clocks go back over this time next: the first time it is shown, still under offset.
    kind = TLocalTimeKind::Repeated;
  }
  return {local - offset, offset, kind};
}

std::string_view TzdataVersion() { return zone_table::kTzdataVersion; }

std::vector<std::string_view> TimeZoneNames() {
  std::vector<std::string_view> names;
  names.reserve(zone_table::kZoneCount);
  for (std::size_t i = 0; i < zone_table::kZoneCount; ++i)
    names.emplace_back(zone_table::kZones[i].Name);
  return names;
}

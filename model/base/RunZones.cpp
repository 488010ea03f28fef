/*
 * Resolve looks up the run's zone and then the zone of each user in the author map, filling the
 * table that ForUser reads. It has to succeed before the zones are used: a failed lookup returns
 * its message at once and leaves the object partly filled. Users without an entry get the run's
 * zone.
 */
#include "model/base/RunZones.h"

#include <optional>
#include <unordered_set>

#include "platform/Text.h"

std::string TRunZones::Resolve(const std::string& name, const TMappings& mappings) {
  *this = TRunZones();
  std::string error;
  if (!name.empty()) {
    std::optional<TTimeZone> zone = TTimeZone::Find(name, error);
    if (!zone) return error;
    run_ = std::move(*zone);
  }
  any_ = !run_.IsUtc();
  std::unordered_set<std::string> seen;
  for (const std::string& line : mappings.Authors.Lines()) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string user = line.substr(0, equals);
    // The last line of a name is the one that counts, as for the author itself.
    const std::string upper = platform::UpperCase(user);
    if (!seen.insert(upper).second) continue;
    const std::string zoneName = AuthorZoneForUser(mappings, user);
    if (zoneName.empty()) continue;
    std::optional<TTimeZone> zone = TTimeZone::Find(zoneName, error);
    if (!zone)
      return "authormap.txt gives the user " + user + " a zone that is not known: " + error;
    authorNames_[user] = zone->Name();
    any_ = any_ || !zone->IsUtc();
    // A UTC zone is stored too, so that its user does not fall back to a run zone that differs.
    byUser_.emplace(upper, std::move(*zone));
  }
  return "";
}

const TTimeZone& TRunZones::ForUser(const std::string& user) const {
  if (byUser_.empty()) return run_;
  const auto found = byUser_.find(platform::UpperCase(user));
  return found == byUser_.end() ? run_ : found->second;
}

// The zones that a run reads client times in: the run's own (--time-zone) and the zones that
// author map lines give their users. With all of them UTC, the times are the digits as stored
// and nothing is converted.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "model/base/Mappings.h"
#include "model/time/TimeZone.h"

class TRunZones {
 public:
  // Finds the run's zone `name` ("" or "UTC" for none) and every zone the author map names.
  // "" when all are known; else why not, naming the map's line for one of its zones.
  std::string Resolve(const std::string& name, const TMappings& mappings);

  // True when some time is read in a zone other than UTC: the times are then converted and
  // ordered by their instants.
  bool Any() const { return any_; }
  const TTimeZone& Run() const { return run_; }
  // The zone of a user's times: the one of its author map line, else the run's.
  const TTimeZone& ForUser(const std::string& user) const;
  // The zone names of the author map's users, by the user as its line spells the name.
  const std::map<std::string, std::string>& AuthorZoneNames() const { return authorNames_; }

 private:
  TTimeZone run_;
  // By upper-cased user, as the author map compares names.
  std::unordered_map<std::string, TTimeZone> byUser_;
  std::map<std::string, std::string> authorNames_;
  bool any_ = false;
};

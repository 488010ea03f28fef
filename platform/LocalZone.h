// The name under which the operating system keeps this machine's time zone.
#pragma once

#include <optional>
#include <string>

namespace platform {

struct TLocalZoneName {
  // An IANA name on POSIX ("Europe/Berlin"), a Windows zone name on Windows ("W. Europe
  // Standard Time").
  std::string Name;
  // Where it was read, for messages: "TZ", "/etc/localtime", "the Windows time zone".
  std::string Source;
};

// On POSIX: TZ (an IANA name, with or without a leading ':', or a path into a zoneinfo
// folder); when TZ is unset, the zoneinfo file that /etc/localtime links to, else
// /etc/timezone; neither present is UTC, as the C library takes it. On Windows: the
// registry key name of the zone the system is set to. Nothing found: nullopt and the reason.
std::optional<TLocalZoneName> LocalZoneName(std::string& error);

}  // namespace platform

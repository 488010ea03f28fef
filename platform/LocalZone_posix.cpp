#include "platform/LocalZone.h"

#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

namespace platform {
namespace {

// The zone's name in a path into a zoneinfo folder; the "posix/" and "right/" trees hold
// the same zones under the same names.
std::string NameInZoneinfo(std::string_view path) {
  constexpr std::string_view kFolder = "zoneinfo/";
  const std::size_t at = path.rfind(kFolder);
  if (at == std::string_view::npos) return std::string(path);
  std::string_view name = path.substr(at + kFolder.size());
  for (std::string_view tree : {"posix/", "right/"}) {
    if (name.substr(0, tree.size()) == tree) name.remove_prefix(tree.size());
  }
  return std::string(name);
}

}  // namespace

std::optional<TLocalZoneName> LocalZoneName(std::string& error) {
  if (const char* tz = std::getenv("TZ"); tz != nullptr) {
    std::string_view value = tz;
    if (!value.empty() && value.front() == ':') value.remove_prefix(1);
    // An empty TZ is UTC to the C library.
    if (value.empty()) return TLocalZoneName{"UTC", "TZ"};
    return TLocalZoneName{value.front() == '/' ? NameInZoneinfo(value) : std::string(value), "TZ"};
  }
  constexpr const char* kLocaltime = "/etc/localtime";
  char target[4096];
  const ssize_t size = ::readlink(kLocaltime, target, sizeof target - 1);
  if (size > 0) {
    return TLocalZoneName{NameInZoneinfo(std::string_view(target, static_cast<std::size_t>(size))),
                          kLocaltime};
  }
  const int readlinkError = errno;
  // A copied file in place of the link: Debian keeps the name beside it.
  if (std::ifstream names("/etc/timezone"); names) {
    std::string name;
    if (std::getline(names, name) && !name.empty()) return TLocalZoneName{name, "/etc/timezone"};
  }
  if (readlinkError == ENOENT) return TLocalZoneName{"UTC", kLocaltime};
  error = std::string("cannot read the time zone of this machine from ") + kLocaltime + ": " +
          (readlinkError == EINVAL ? "it is not a link into a zoneinfo folder"
                                   : std::strerror(readlinkError));
  return std::nullopt;
}

}  // namespace platform

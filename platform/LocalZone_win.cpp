#include "platform/LocalZone.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "platform/Win32.h"

namespace platform {

std::optional<TLocalZoneName> LocalZoneName(std::string& error) {
  DYNAMIC_TIME_ZONE_INFORMATION zone{};
  if (GetDynamicTimeZoneInformation(&zone) == TIME_ZONE_ID_INVALID) {
    error = "cannot read the time zone of this machine: " + win32::LastErrorText();
    return std::nullopt;
  }
  // The key name fills its array when it is as long as the registry allows, without a NUL.
  const wchar_t* key = zone.TimeZoneKeyName;
  const wchar_t* end = std::find(key, key + std::size(zone.TimeZoneKeyName), L'\0');
  std::string name = win32::Narrow(std::wstring_view(key, static_cast<std::size_t>(end - key)));
  if (name.empty()) {
    error = "cannot read the time zone of this machine: the system names no zone key";
    return std::nullopt;
  }
  return TLocalZoneName{std::move(name), "the Windows time zone"};
}

}  // namespace platform

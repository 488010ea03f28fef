// A duration as the run's texts show it: "h:mm:ss", the hours as many as there are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string ClockText(std::int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

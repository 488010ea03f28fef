// std::filesystem paths from and to UTF-8, so that Windows reaches the wide file functions.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tcsim {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  std::u8string s = path.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

}  // namespace tcsim

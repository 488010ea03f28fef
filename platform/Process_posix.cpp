/*
 * Reads the program's path from the /proc link that Linux keeps for each process, and wraps the C
 * library's environment calls so that failures to set a variable come out as exceptions.
 */
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "platform/Process.h"

namespace platform {

std::string ExecutablePath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) {
      throw std::runtime_error("cannot find the path of the running program: " +
                               std::system_category().message(errno));
    }
    // readlink neither ends the text with a zero nor tells that it was cut. A result of 256 in a
    // buffer of 256 may be incomplete, so it is read again with 512.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/opt/tc/run" gives "/opt/tc"; "/run" gives an empty text, as does a name without a slash.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::optional<std::string> GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

char PathSeparator() { return '/'; }

void SetEnv(const std::string& name, const std::string& value) {
  // The 1 lets setenv replace a value that is already there.
  if (setenv(name.c_str(), value.c_str(), 1) != 0) {
    throw std::runtime_error("cannot set environment variable '" + name +
                             "': " + std::system_category().message(errno));
  }
}

void UnsetEnv(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace platform

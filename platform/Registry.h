// Text values under the current user's registry root. On POSIX the root is a small
// text file of our own (VARNEL_REGISTRY, else $XDG_CONFIG_HOME/varnel/registry).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// A registry failure that the caller should see (a value of the wrong type, a write
// that was refused); carries the key, the value name and the system's reason.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A key of the current user's root, opened with full access and never created.
class RegistryKey {
 public:
  // Opens `path` (backslash-separated, e.g. "\Software\Qsc\Team Coherence"); returns
  // nullopt when the key is missing or cannot be opened with full access.
  static std::optional<RegistryKey> OpenCurrentUser(const std::string& path);

  ~RegistryKey();
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // The text value `name`; empty when it is missing. Throws RegistryError for a value
  // that is not text (plain or expandable).
  std::string ReadText(const std::string& name) const;
  // Writes `value` as a text value. Throws RegistryError when it cannot be written.
  void WriteText(const std::string& name, const std::string& value);

 private:
  RegistryKey() = default;
  void* handle_ = nullptr;  // HKEY on Windows
  std::string path_;        // the key path on POSIX
};

}  // namespace platform

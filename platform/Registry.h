// Text values under the current user's registry root. On POSIX the root is a small
// text file of our own (VARNEL_REGISTRY, else $XDG_CONFIG_HOME/varnel/registry, with
// XDG_CONFIG_HOME defaulting to ~/.config); a missing file is a missing key.
//
// That file is UTF-8 text, one entry per line:
//
//   # a comment (also ";"); blank lines are ignored
//   [\Software\Qsc\Team Coherence]
//   InstallDir=/opt/tc/
//   Colours:dword=5
//
// A line "[path]" starts a key; the key exists when its line does (a key below it makes
// it exist too). The lines after it, up to the next key, are its values: the name, an
// optional ":type", "=", and the value up to the end of the line, nothing trimmed. Types:
// "sz" (the default, plain text), "expand_sz" (text, read as stored); any other type
// ("dword", "binary", ...) is a value that is not text. Key paths and value names compare
// without regard to letter case, as on Windows. A name holding ":" is written with its
// type (`a:b:sz=...`), since the last ":" starts the type. Names holding "=" and texts
// holding line breaks cannot be stored.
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
  std::string path_;        // the key path, as the caller named it
  std::string file_;        // the registry file on POSIX
};

// For tests only, so that test code needs no system headers: create a key (with its
// parents) under the current user's root, and delete a key with everything below it
// (nothing happens when it is missing). Both throw RegistryError on failure.
void CreateCurrentUserKeyForTests(const std::string& path);
void DeleteCurrentUserKeyForTests(const std::string& path);

}  // namespace platform

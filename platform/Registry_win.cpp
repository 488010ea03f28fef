/*
 * Keeps text values in the Windows registry below HKEY_CURRENT_USER. Opening a key yields an
 * object that owns the system handle; reads and writes go through that handle until the object is
 * destroyed or assigned over. Paths, names and texts are UTF-8 outside and are converted to UTF-16
 * just before each system call and back after it. System errors become RegistryError with the
 * system's reason, except that a failed open gives nullopt and a missing value an empty text.
 */
#include <utility>
#include <vector>

#include "platform/Registry.h"
#include "platform/Win32.h"

namespace platform {
namespace {

// Win32 takes sub-key paths without the leading backslash.
std::wstring SubKey(const std::string& path) {
  std::string_view bare = path;
  while (!bare.empty() && bare.front() == '\\') bare.remove_prefix(1);
  return win32::Widen(bare);
}

std::string Describe(const char* action, const std::string& name, const std::string& key) {
  return std::string("cannot ") + action + " registry value '" + name + "' of key '" + key + "': ";
}

std::string TypeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "REG_NONE";
    case REG_BINARY:
      return "REG_BINARY";
    case REG_DWORD:
      return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN:
      return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK:
      return "REG_LINK";
    case REG_MULTI_SZ:
      return "REG_MULTI_SZ";
    case REG_QWORD:
      return "REG_QWORD";
    default:
      return "type " + std::to_string(type);
  }
}

}  // namespace

std::optional<RegistryKey> RegistryKey::OpenCurrentUser(const std::string& path) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SubKey(path).c_str(), 0, KEY_ALL_ACCESS, &handle) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  RegistryKey key;
  // From here the key owns the handle, and its destructor closes it.
  key.handle_ = handle;
  key.path_ = path;
  return key;
}

RegistryKey::~RegistryKey() {
  if (handle_ != nullptr) RegCloseKey(static_cast<HKEY>(handle_));
}

// Leaves `other` with a null handle, so its destructor does not close the one taken over.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      file_(std::move(other.file_)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Without this test, moving a key onto itself would close the handle it goes on using.
  if (this != &other) {
    if (handle_ != nullptr) RegCloseKey(static_cast<HKEY>(handle_));
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    file_ = std::move(other.file_);
  }
  return *this;
}

std::string RegistryKey::ReadText(const std::string& name) const {
  const HKEY key = static_cast<HKEY>(handle_);
  const std::wstring wideName = win32::Widen(name);
  std::vector<BYTE> data;
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer the call reports only the type and the size in bytes.
  LONG result = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size);
  // The value may grow between the two calls; ask again until it fits.
  while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) {
      throw RegistryError(Describe("read", name, path_) + "not a text value (" + TypeName(type) +
                          ")");
    }
    // The room for one more character keeps the buffer from being empty when the value is; a null
    // data pointer would make the next call another size query. `capacity` leaves this room out.
    data.resize(size + sizeof(wchar_t));
    DWORD capacity = size;
    result = RegQueryValueExW(key, wideName.c_str(), nullptr, &type, data.data(), &capacity);
    if (result == ERROR_SUCCESS) {
      size = capacity;
      break;
    }
    // After ERROR_MORE_DATA `capacity` holds the size now needed, which the next round uses. Any
    // other error ends the loop.
    size = capacity;
  }
  // Covers a value that was missing from the start and one deleted between the two calls.
  if (result == ERROR_FILE_NOT_FOUND) return std::string();
  if (result != ERROR_SUCCESS) {
    throw RegistryError(Describe("read", name, path_) +
                        win32::ErrorText(static_cast<DWORD>(result)));
  }
  // The second call sets `type` again, and the value may have been replaced by one of another type
  // since the check in the loop.
  if (type != REG_SZ && type != REG_EXPAND_SZ) {
    throw RegistryError(Describe("read", name, path_) + "not a text value (" + TypeName(type) +
                        ")");
  }
  // The size is in bytes; the division drops an odd last byte, so 7 bytes give 3 characters.
  std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);  // stored terminators
  return win32::Narrow(text);
}

void RegistryKey::WriteText(const std::string& name, const std::string& value) {
  const std::wstring wideValue = win32::Widen(value);
  // The size counts bytes and includes the terminating zero: "abc" takes (3 + 1) * 2 = 8.
  const DWORD size = static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t));
  LONG result = RegSetValueExW(static_cast<HKEY>(handle_), win32::Widen(name).c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(wideValue.c_str()), size);
  if (result != ERROR_SUCCESS) {
    throw RegistryError(Describe("write", name, path_) +
                        win32::ErrorText(static_cast<DWORD>(result)));
  }
}

void CreateCurrentUserKeyForTests(const std::string& path) {
  HKEY handle = nullptr;
  // Creates missing parents as well, and opens a key that already exists, so repeating the call is
  // no error.
  LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, SubKey(path).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &handle, nullptr);
  if (result != ERROR_SUCCESS) {
    throw RegistryError("cannot create registry key '" + path +
                        "': " + win32::ErrorText(static_cast<DWORD>(result)));
  }
  RegCloseKey(handle);
}

void DeleteCurrentUserKeyForTests(const std::string& path) {
  LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, SubKey(path).c_str());
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
    throw RegistryError("cannot delete registry key '" + path +
                        "': " + win32::ErrorText(static_cast<DWORD>(result)));
  }
}

}  // namespace platform

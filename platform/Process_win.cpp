#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/Process.h"
#include "platform/Win32.h"

namespace platform {

std::string ExecutablePath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) {
      throw std::runtime_error("cannot find the path of the running program: " +
                               win32::LastErrorText());
    }
    if (length < size) return win32::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);  // truncated
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::optional<std::string> GetEnv(const std::string& name) {
  const std::wstring wideName = win32::Widen(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < buffer.size()) return win32::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(length);  // the size needed, with the terminating zero
  }
}

char PathSeparator() { return '\\'; }

// The C runtime keeps its own copy of the environment (getenv, child programs started
// through it), so both are changed. The runtime cannot hold an empty value (it removes
// the variable instead); the process environment can, and GetEnv reads that one.
void SetEnv(const std::string& name, const std::string& value) {
  const std::wstring wideName = win32::Widen(name);
  const std::wstring wideValue = win32::Widen(value);
  _wputenv_s(wideName.c_str(), wideValue.c_str());
  if (!SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str())) {
    throw std::runtime_error("cannot set environment variable '" + name +
                             "': " + win32::LastErrorText());
  }
}

void UnsetEnv(const std::string& name) {
  const std::wstring wideName = win32::Widen(name);
  _wputenv_s(wideName.c_str(), L"");
  SetEnvironmentVariableW(wideName.c_str(), nullptr);
}

}  // namespace platform

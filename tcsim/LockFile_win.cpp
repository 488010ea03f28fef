#include "tcsim/LockFile.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <system_error>

#include "tcsim/FsPath.h"

namespace tcsim {

std::optional<LockFile> LockFile::TryTake(const std::filesystem::path& path) {
  // Shared with nobody: while it is open, every other open fails. The handle is not
  // inherited, so programs that this one starts hold nothing.
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return std::nullopt;
    throw std::runtime_error("cannot open lock file " + Utf8FromPath(path) + ": " +
                             std::system_category().message(static_cast<int>(error)));
  }
  return LockFile(reinterpret_cast<std::intptr_t>(handle));
}

void LockFile::Close() noexcept {
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

LockFile::~LockFile() { Close(); }

}  // namespace tcsim

#include <utility>

#include "platform/Files.h"
#include "platform/RunLock.h"
#include "platform/Win32.h"

namespace platform {

RunLock::RunLock(const std::string& path) : lockPath_(path + ".lock") {
  // Shared with nobody, and deleted by the system when the last handle goes, the process's
  // end included.
  HANDLE file =
      CreateFileW(win32::Widen(lockPath_).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A file marked for deletion, its holder letting go, is refused with "access denied".
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
      throw FileError("cannot use '" + path + "': it is in use by another run");
    }
    throw FileError("cannot lock file '" + lockPath_ + "': " + win32::ErrorText(error));
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
}

void RunLock::Release() noexcept {
  if (handle_ == -1) return;
  CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, -1)));
}

}  // namespace platform

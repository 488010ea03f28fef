#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Win32.h"

namespace platform {

void MakeFolders(const std::string& path) {
  // A level above the last may fail to be made and still be there for the next one, a
  // share's server and name among them; what counts is whether the last level is there.
  for (std::size_t end = path.find_first_of("/\\", 1);; end = path.find_first_of("/\\", end + 1)) {
    const std::string level = path.substr(0, end);
    const bool last = end == std::string::npos;
    if (!level.empty() && level.back() != ':' && level.back() != '/' && level.back() != '\\' &&
        !DirectoryExists(level) && !CreateDirectoryW(win32::Widen(level).c_str(), nullptr)) {
      const DWORD error = GetLastError();
      if (last && !DirectoryExists(level)) {
        throw FileError("cannot create folder '" + level + "': " + win32::ErrorText(error));
      }
    }
    if (last) return;
  }
}

}  // namespace platform

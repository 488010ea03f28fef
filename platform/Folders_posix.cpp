#include <cerrno>
#include <system_error>

#include <sys/stat.h>

#include "platform/Files.h"
#include "platform/Folders.h"

namespace platform {

void MakeFolders(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string level = path.substr(0, end);
    if (!level.empty() && level.back() != '/' && !DirectoryExists(level) &&
        mkdir(level.c_str(), 0777) != 0 && !DirectoryExists(level)) {
      throw FileError("cannot create folder '" + level +
                      "': " + std::system_category().message(errno));
    }
    if (end == std::string::npos) return;
  }
}

}  // namespace platform

#include "tcsim/SelfPath.h"

// The one POSIX header of the stand-in: dladdr names the shared object holding an address.
#include <dlfcn.h>

namespace tcsim {

std::filesystem::path LibraryPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryPath), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(info.dli_fname, ec);
  return ec ? std::filesystem::path(info.dli_fname) : path;
}

}  // namespace tcsim

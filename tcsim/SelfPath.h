// Where the stand-in library itself was loaded from.
#pragma once

#include <filesystem>

namespace tcsim {

// The full path of the library file that holds this code; empty when it cannot be found.
std::filesystem::path LibraryPath();

}  // namespace tcsim

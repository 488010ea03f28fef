// Folders made where the output wants them (an object store's fan-out), as opposed to the
// private folder of a check-out. Paths are UTF-8.
#pragma once

#include <string>

namespace platform {

// Makes `path` and every missing folder above it; one that is there already is fine, also
// when another program makes it meanwhile. Throws FileError naming the level that could not
// be made.
void MakeFolders(const std::string& path);

}  // namespace platform

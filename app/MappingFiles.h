// authormap.txt and mimetypes.txt beside the executable.
#pragma once

#include <string>

#include "model/base/Mappings.h"

// Loads `fileName` from the executable's folder into `map`; a missing file leaves it empty.
// A file that exists but cannot be read throws platform::FileError.
void LoadMappingFile(const std::string& fileName, MappingList& map);
// Loads authormap.txt and mimetypes.txt, as at program start.
void LoadMappingFiles(TMappings& mappings);

// The author list as a file the user completes and puts beside the executable.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/records/AuthorList.h"

// Writes the authors as authormap.txt lines: to `fileName` as UTF-8 with a byte-order mark
// (how the mapping files beside the executable are read best), or without a name to standard
// output as they are, for a pipe. Returns why the list could not be written, or "".
std::string WriteAuthorList(const std::vector<TAuthorEntry>& authors,
                            const std::optional<std::string>& fileName);

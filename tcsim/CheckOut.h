// TCDVcsCheckOutFile: writes one revision (and the files it brings along) into a folder.
#pragma once

#include <cstdint>

#include "tcclient/TCAbi.h"
#include "tcsim/RepositoryStore.h"

namespace tcsim {

std::int32_t CheckOutFile(const LoadedRepository& loaded, std::uint32_t fileId,
                          std::uint32_t* revisionId, TTCCheckOutInfo* info);

}  // namespace tcsim

// The roots to convert, chosen by the window or the command line before the loading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The roots to convert, in the order chosen.
struct TRootList {
  std::vector<std::uint32_t> RootIDs;
  // The display texts of the list of roots, parallel to RootIDs.
  std::vector<std::string> RootTexts;
};

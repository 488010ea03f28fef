// Client texts split at carriage returns: any zero-terminated bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tcclient/TCVcsUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);  // c_str() ends it
  std::vector<std::string> lines{"left over"};
  ClientTextToLines(text.c_str(), lines);
  return 0;
}

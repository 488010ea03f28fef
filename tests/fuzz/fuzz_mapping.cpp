// Mapping files: any bytes load, and every line that has a name is found by it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/base/Mappings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MappingList map;
  map.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& line : map.Lines()) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    if (!map.Find(name)) std::abort();  // the last line of that name must be found
  }
  map.Find(std::string(reinterpret_cast<const char*>(data), size < 16 ? size : 16));
  return 0;
}

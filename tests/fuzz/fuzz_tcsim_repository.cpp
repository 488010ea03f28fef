// The stand-in's repository reader: any text is a repository or a described error, never
// a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tcsim/Repository.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto repository =
      tcsim::ParseRepository(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!repository && error.empty()) std::abort();  // a refusal always says why
  if (repository) {
    for (const auto& file : repository->files) {
      if (repository->FindFile(file.id) == nullptr) std::abort();
    }
  }
  return 0;
}

// The stand-in's repository reader: any text is a repository or a described error, never
// a crash; and whatever the quick document reader takes, the thorough one reads alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tcsim/JsonTree.h"
#include "tcsim/Repository.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto quick = tcsim::JsonTree::ParseQuickly(text)) {
    std::string error;
    auto thorough = tcsim::JsonTree::ParseThoroughly(text, error);
    if (!thorough || !(quick->Root() == thorough->Root())) std::abort();
  }
  std::string error;
  auto repository = tcsim::ParseRepository(text, error);
  if (!repository && error.empty()) std::abort();  // a refusal always says why
  if (repository) {
    for (const auto& file : repository->files) {
      if (repository->FindFile(file.id) == nullptr) std::abort();
    }
  }
  return 0;
}

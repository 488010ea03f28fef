// The bytes of a revision or of a file its check-out leaves: size, CRC and writing them out.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "tcsim/Repository.h"

namespace tcsim {

// Content files are read in chunks of this size, never whole.
constexpr std::size_t kCopyChunk = 1 << 20;

struct KnownContentFile;

// Size and CRC-32 of contents; each content file is looked at once for as long as the object
// lives (one call into the library). 0 for a file that cannot be read.
class ContentFacts {
 public:
  std::uint64_t Size(const Content& content);
  std::uint32_t Crc(const Content& content);

 private:
  KnownContentFile& Look(const Content& content);

  std::unordered_map<std::string, KnownContentFile*> looked_;  // by relative path
};

enum class Written { kWritten, kNameTaken, kFailed };

// Writes the content to `target` (UTF-8), made anew: kNameTaken, touching nothing, when an
// entry of that name is there. On kFailed a partly written target is removed.
Written WriteContent(const Content& content, const std::string& target);

}  // namespace tcsim

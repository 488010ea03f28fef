// The bytes of a revision or of a file its check-out leaves: size, CRC and writing them out.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tcsim/Repository.h"

namespace tcsim {

// Content files are read in chunks of this size, never whole.
constexpr std::size_t kCopyChunk = 1 << 20;

// Size and CRC-32 of the content; content files are resolved in `folder`. 0 for a file that
// cannot be read.
std::uint64_t ContentSize(const Content& content, const std::filesystem::path& folder);
std::uint32_t ContentCrc(const Content& content, const std::filesystem::path& folder);

// Writes the content to `target`, creating or emptying it. False when reading or writing
// failed; a partly written target is removed.
bool WriteContent(const Content& content, const std::filesystem::path& folder,
                  const std::filesystem::path& target);

}  // namespace tcsim

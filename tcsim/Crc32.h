// CRC-32 (the one of zip and PNG), computed piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tcsim {

class Crc32 {
 public:
  void Update(const void* data, std::size_t size);
  std::uint32_t Value() const { return ~state_; }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

}  // namespace tcsim

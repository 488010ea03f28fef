// CRC-32 (the one of zip and PNG), computed piece by piece: what the client reports of a file
// revision's content, as far as a check-out confirms it.
#pragma once

#include <cstddef>
#include <cstdint>

class TCrc32 {
 public:
  void Update(const void* data, std::size_t size);
  std::uint32_t Value() const { return ~state_; }
  // Whether the processor's carry-less multiplication is used where it has it (it is, unless a
  // test asks for the tables alone to check them as well).
  static void UseProcessorInstructions(bool use);

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

// What the processor says it can do, asked once: the checksums pick their fastest code by it.
#pragma once

namespace platform {

struct ProcessorFeatures {
  bool CarrylessMultiply = false;  // PCLMULQDQ
  bool Ssse3 = false;
  bool Sse41 = false;
  bool Sha = false;  // the SHA extensions
};

// All false on a processor that is not x86, or with a compiler that cannot ask.
const ProcessorFeatures& Processor();

}  // namespace platform

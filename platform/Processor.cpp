#include "platform/Processor.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#define VARNEL_CPUID 1
#endif

namespace platform {
namespace {

ProcessorFeatures Ask() {
  ProcessorFeatures features;
#ifdef VARNEL_CPUID
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return features;
  features.CarrylessMultiply = (c & (1u << 1)) != 0;
  features.Ssse3 = (c & (1u << 9)) != 0;
  features.Sse41 = (c & (1u << 19)) != 0;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) features.Sha = (b & (1u << 29)) != 0;
#endif
  return features;
}

}  // namespace

const ProcessorFeatures& Processor() {
  static const ProcessorFeatures features = Ask();
  return features;
}

}  // namespace platform

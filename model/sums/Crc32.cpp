#include "model/sums/Crc32.h"

#include <array>

// x86 processors since about 2010 multiply without carries (PCLMULQDQ), which folds the CRC
// over 64 bytes a step, many times faster than the tables; which one runs is decided once,
// by what the processor says it has.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VARNEL_CRC_FOLDING 1
#include <immintrin.h>

#include "platform/Processor.h"
#endif

namespace {

// Eight tables, so that what the folding leaves (and every byte on other processors) is summed
// eight bytes at a step.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

Tables MakeTables() {
  Tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
  return t;
}

const Tables& TheTables() {
  static const Tables tables = MakeTables();
  return tables;
}

std::uint32_t UpdateWithTables(std::uint32_t c, const unsigned char* p, std::size_t size) {
  const Tables& t = TheTables();
  while (size >= 8) {
    const std::uint32_t lo =
        c ^ (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    const std::uint32_t hi = p[4] | p[5] << 8 | p[6] << 16 | static_cast<std::uint32_t>(p[7]) << 24;
    c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
        t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    p += 8;
    size -= 8;
  }
  while (size-- > 0) c = t[0][(c ^ *p++) & 0xFF] ^ (c >> 8);
  return c;
}

#ifdef VARNEL_CRC_FOLDING
bool ProcessorCanFold() {
  const platform::ProcessorFeatures& processor = platform::Processor();
  return processor.CarrylessMultiply && processor.Sse41;
}

bool canFold = ProcessorCanFold();

#define VARNEL_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

VARNEL_FOLDING_TARGET inline __m128i Load(const unsigned char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times both halves of k, the products added to `next`: 128 bits carried 2 x 64 bits ahead.
VARNEL_FOLDING_TARGET inline __m128i FoldInto(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// The folding of the bit-reflected CRC-32 by carry-less multiplication (Gopal et al., "Fast
// CRC Computation for Generic Polynomials Using PCLMULQDQ", Intel 2009): four lanes of 16
// bytes folded 64 bytes ahead, then into one lane, then Barrett's reduction to 32 bits. The
// constants are x^k mod P for the fold distances, P itself and its Barrett quotient. `size`
// is at least 64 and a multiple of 16; `c` is the running state, not yet inverted.
VARNEL_FOLDING_TARGET std::uint32_t Fold(std::uint32_t c, const unsigned char* p,
                                         std::size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
  const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
  const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);
  const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);

  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = Load(p + 16);
  __m128i x3 = Load(p + 32);
  __m128i x4 = Load(p + 48);
  p += 64;
  size -= 64;
  for (; size >= 64; p += 64, size -= 64) {
    x1 = FoldInto(x1, k1k2, Load(p));
    x2 = FoldInto(x2, k1k2, Load(p + 16));
    x3 = FoldInto(x3, k1k2, Load(p + 32));
    x4 = FoldInto(x4, k1k2, Load(p + 48));
  }
  x1 = FoldInto(x1, k3k4, x2);
  x1 = FoldInto(x1, k3k4, x3);
  x1 = FoldInto(x1, k3k4, x4);
  for (; size >= 16; p += 16, size -= 16) x1 = FoldInto(x1, k3k4, Load(p));

  // 128 bits to 64, then to 32 with Barrett's reduction.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                     _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), poly, 0x00);
  x1 = _mm_xor_si128(x1, quotient);
  return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}
#endif

}  // namespace

void TCrc32::Update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
#ifdef VARNEL_CRC_FOLDING
  if (canFold && size >= 64) {
    const std::size_t folded = size & ~std::size_t{15};
    state_ = Fold(state_, p, folded);
    p += folded;
    size -= folded;
  }
#endif
  state_ = UpdateWithTables(state_, p, size);
}

void TCrc32::UseProcessorInstructions(bool use) {
#ifdef VARNEL_CRC_FOLDING
  canFold = use && ProcessorCanFold();
#else
  (void)use;
#endif
}

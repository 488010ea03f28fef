// SHA-256's rounds, portable and with the processor's SHA instructions; the blocks and the
// padding are TBlockDigest's (Digests.cpp).
#include "model/sums/Digests.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VARNEL_SHA256_INSTRUCTIONS 1
#include <immintrin.h>

#include "platform/Processor.h"
#endif

namespace {

// The SHA instructions read these four at a time from 4 * g, so they must stay contiguous and in
// round order.
constexpr std::uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n has to lie within 1 to 31, as a shift by 32 is undefined.
std::uint32_t RotateRight(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t LoadBig(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

#ifdef VARNEL_SHA256_INSTRUCTIONS
bool ProcessorHasShaInstructions() {
  const platform::ProcessorFeatures& processor = platform::Processor();
  return processor.Ssse3 && processor.Sse41 && processor.Sha;
}

// The instructions keep the state as ABEF and CDGH, and take two rounds at a time; the
// schedule's sixteen words live in four registers that take turns.
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(
    std::uint32_t* state, const unsigned char* block) {
  // Unlike SHA-1's mask, this reverses the bytes within each word and leaves the words in place,
  // so the earliest word stays in the lowest lane.
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  const __m128i dcba =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);  // CDAB
  const __m128i efgh =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  // Joins the halves, named from the highest lane down: AB from dcba with EF from efgh. The blend
  // below pairs CD with GH likewise.
  __m128i abef = _mm_alignr_epi8(dcba, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, dcba, 0xF0);
  const __m128i abefSaved = abef;
  const __m128i cdghSaved = cdgh;
  __m128i m[4];
#pragma GCC unroll 16
  for (int g = 0; g < 16; ++g) {
    __m128i& words = m[g % 4];
    if (g < 4) {
      words = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)),
                               byteSwap);
    } else {
      // W[t] = s1(W[t-2]) + W[t-7] + s0(W[t-15]) + W[t-16], four at a time.
      words = _mm_sha256msg1_epu32(words, m[(g + 1) % 4]);
      // Adds W[t-7] to W[t-4], which straddle two registers: the last three words of the older one
      // and the first of the newer.
      words = _mm_add_epi32(words, _mm_alignr_epi8(m[(g + 3) % 4], m[(g + 2) % 4], 4));
      // Has to come last: W[t+2] and W[t+3] depend on W[t] and W[t+1], which the instruction
      // completes first from the sums so far.
      words = _mm_sha256msg2_epu32(words, m[(g + 3) % 4]);
    }
    __m128i message = _mm_add_epi32(
        words, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRoundConstants + 4 * g)));
    // Two rounds turn the old ABEF into the new CDGH, so only the new ABEF is computed, and it
    // goes into the variable cdgh. The second call swaps the roles again, and after four rounds
    // both names are true once more.
    cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
    // The instruction reads its two message words from the low half, so the upper two move down
    // for rounds three and four.
    message = _mm_shuffle_epi32(message, 0x0E);
    abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
  }
  abef = _mm_add_epi32(abef, abefSaved);
  cdgh = _mm_add_epi32(cdgh, cdghSaved);
  // Undoes the arrangement made on entry, so that state goes back as a to h in memory, the order
  // the portable rounds and Hex use.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

// Separate from the SHA-1 flag of the same name, as each is local to its file; switching one
// digest leaves the other as it was.
bool useShaInstructions = ProcessorHasShaInstructions();
#endif

}  // namespace

void TSha256::Compress(const unsigned char* block) {
#ifdef VARNEL_SHA256_INSTRUCTIONS
  if (useShaInstructions) {
    CompressWithShaInstructions(state_.data(), block);
    return;
  }
#endif
  // The schedule is expanded whole before the rounds, each word from those 2, 7, 15 and 16 places
  // back; w[16] draws on w[14], w[9], w[1] and w[0].
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = LoadBig(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 =
        RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 =
        RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    // Takes f's bit where e has a one, otherwise g's.
    const std::uint32_t choose = g ^ (e & (f ^ g));
    const std::uint32_t t1 = h + sum1 + choose + kRoundConstants[i] + w[i];
    const std::uint32_t sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const std::uint32_t majority = (a & b) | (c & (a | b));
    // The variables move along from h upwards, so each is read before it is overwritten; e needs
    // the old d, and a comes last because b takes its old value.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + sum0 + majority;
  }
  // Adding the state from before the block chains it to the blocks already summed.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void TSha256::UseProcessorInstructions(bool use) {
#ifdef VARNEL_SHA256_INSTRUCTIONS
  useShaInstructions = use && ProcessorHasShaInstructions();
#else
  (void)use;
#endif
}

std::string TSha256::Hex() {
  Pad();
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  // Takes each word from its highest four bits down, so 0x6a09e667 is written "6a09e667"; eight
  // words fill the 64 characters reserved.
  for (const std::uint32_t word : state_) {
    for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(word >> shift) & 0xF];
  }
  return hex;
}

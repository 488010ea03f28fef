/*
 * Cuts a byte stream into 64-byte blocks, runs a digest's rounds on each and writes the finished
 * state as hex. Update gathers bytes in block_ and compresses each block as it fills, reaching the
 * derived class's Compress by static_cast instead of a virtual call. Hex calls Pad, which closes
 * the message with its length, and then prints state_, so it has to come last and once per object.
 * MD5 has portable rounds alone, while SHA-1 chooses at each block between portable rounds and the
 * processor's, by a flag that all TSha1 objects share.
 */
#include "model/sums/Digests.h"

#include <algorithm>
#include <cstring>

// x86 processors since about 2017 compute SHA-1 in hardware, several times faster than the
// portable rounds; which one runs is decided once, by what the processor says it has.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VARNEL_SHA_INSTRUCTIONS 1
#include <immintrin.h>

#include "platform/Processor.h"
#endif

namespace {

// n has to lie within 1 to 31: at 0 the right shift would be by 32, which is undefined for a
// 32-bit value.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Built from single bytes, so neither the alignment of p nor the host's byte order matters: 01 02
// 03 04 give 0x04030201.
std::uint32_t LoadLittle(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t LoadBig(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// bigEndian has to match the way the digest loads its words. The word 0x67452301 comes out as
// "01234567" when it is false and as "67452301" when it is true.
template <std::size_t N>
std::string HexOf(const std::array<std::uint32_t, N>& words, bool bigEndian) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(N * 8);
  for (const std::uint32_t word : words) {
    for (int i = 0; i < 4; ++i) {
      const int shift = bigEndian ? 24 - 8 * i : 8 * i;
      const unsigned byte = (word >> shift) & 0xFF;
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 0xF];
    }
  }
  return hex;
}

// MD5's per-step sines (RFC 1321).
constexpr std::uint32_t kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

#ifdef VARNEL_SHA_INSTRUCTIONS
// All three are required because CompressWithShaInstructions is compiled for all three sets; a
// processor lacking one could stop there on an illegal instruction.
bool ProcessorHasShaInstructions() {
  const platform::ProcessorFeatures& processor = platform::Processor();
  return processor.Ssse3 && processor.Sse41 && processor.Sha;
}

// One block with the SHA extensions: twenty groups of four rounds, the message schedule in
// four registers that take turns (Intel's published pattern).
__attribute__((target("sha,sse4.1,ssse3"))) void CompressWithShaInstructions(
    std::uint32_t* state, const unsigned char* block) {
  // Reverses all sixteen bytes, which makes the words big-endian and also puts the earliest word
  // in the highest lane, where the SHA-1 instructions expect it.
  const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  const __m128i abcdSaved = abcd;
  // The two slots alternate: one feeds E and the message words to the current group, the other
  // keeps abcd from before that group, out of which the next E is derived.
  __m128i e[2] = {_mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0), _mm_setzero_si128()};
  const __m128i eSaved = e[0];
  __m128i m[4];
  // Unrolled whole, the registers' turns become fixed and the switch goes away.
#pragma GCC unroll 20
  for (int g = 0; g < 20; ++g) {
    __m128i& word = m[g % 4];
    if (g < 4) {
      word = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * g)),
                              byteSwap);
    }
    __m128i& current = e[g % 2];
    // The first group has E itself at hand and just adds it. Later groups hold an older abcd,
    // whose top lane sha1nexte rotates by 30 bits to get E before adding it.
    current = g == 0 ? _mm_add_epi32(current, word) : _mm_sha1nexte_epu32(current, word);
    e[(g + 1) % 2] = abcd;
    // Last of three steps that turn a used register into its next four words. W0 to W3 get msg1 in
    // group 1, the xor in group 2 and msg2 here in group 3, and so are W16 to W19 when group 4
    // reads them.
    if (g >= 3) m[(g + 1) % 4] = _mm_sha1msg2_epu32(m[(g + 1) % 4], word);
    // The round function must be a compile-time constant of the instruction, hence a case for
    // each. Five groups make twenty rounds: group 7, rounds 28 to 31, takes function 1.
    switch (g / 5) {
      case 0:
        abcd = _mm_sha1rnds4_epu32(abcd, current, 0);
        break;
      case 1:
        abcd = _mm_sha1rnds4_epu32(abcd, current, 1);
        break;
      case 2:
        abcd = _mm_sha1rnds4_epu32(abcd, current, 2);
        break;
      default:
        abcd = _mm_sha1rnds4_epu32(abcd, current, 3);
        break;
    }
    if (g >= 1) m[(g + 3) % 4] = _mm_sha1msg1_epu32(m[(g + 3) % 4], word);
    if (g >= 2) m[(g + 2) % 4] = _mm_xor_si128(m[(g + 2) % 4], word);
  }
  // After group 19, e[0] holds abcd from before the last four rounds, so this yields the final E
  // and adds the block's starting E in one go.
  e[0] = _mm_sha1nexte_epu32(e[0], eSaved);
  abcd = _mm_shuffle_epi32(_mm_add_epi32(abcd, abcdSaved), 0x1B);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), abcd);
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e[0], 3));
}

// Both kinds of rounds leave state_ in the same order after a block, so the flag may change
// between two blocks of a message without altering its digest.
bool useShaInstructions = ProcessorHasShaInstructions();
#endif

}  // namespace

template <typename Derived, bool BigEndian>
void TBlockDigest<Derived, BigEndian>::Update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  // Counts the whole input up front, since size shrinks below; Pad needs the total.
  length_ += size;
  if (used_ > 0) {
    // With 60 bytes held and 10 arriving, 4 complete the block and the other 6 end up in block_ at
    // the bottom.
    const std::size_t take = std::min(size, block_.size() - used_);
    std::memcpy(block_.data() + used_, p, take);
    used_ += take;
    p += take;
    size -= take;
    if (used_ < block_.size()) return;
    static_cast<Derived*>(this)->Compress(block_.data());
    used_ = 0;
  }
  // Whole blocks straight from the caller's bytes.
  for (; size >= block_.size(); p += block_.size(), size -= block_.size()) {
    static_cast<Derived*>(this)->Compress(p);
  }
  // Fewer than 64 bytes are left and block_ is empty here, so used_ stays below 64 between calls,
  // which Pad relies on.
  std::memcpy(block_.data(), p, size);
  used_ = size;
}

template <typename Derived, bool BigEndian>
void TBlockDigest<Derived, BigEndian>::Pad() {
  // Taken from length_, which the padding bytes don't touch, so only the message itself is
  // counted.
  const std::uint64_t bits = length_ * 8;
  block_[used_++] = 0x80;
  // The length takes bytes 56 to 63. A 55-byte message still fits in one block with its marker; a
  // 56-byte one brings used_ to 57, so zeros fill this block and the length goes into another.
  if (used_ > 56) {
    std::memset(block_.data() + used_, 0, block_.size() - used_);
    static_cast<Derived*>(this)->Compress(block_.data());
    used_ = 0;
  }
  std::memset(block_.data() + used_, 0, 56 - used_);
  for (int i = 0; i < 8; ++i) {
    // For a 3-byte message, 24 bits, the byte 0x18 lands at index 63 when big-endian and at 56
    // otherwise.
    const int shift = BigEndian ? 56 - 8 * i : 8 * i;
    block_[56 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> shift);
  }
  static_cast<Derived*>(this)->Compress(block_.data());
  used_ = 0;
}

// The member bodies are visible only in this file, so each digest built on the template needs its
// instantiation here to link.
template class TBlockDigest<TMd5, false>;
template class TBlockDigest<TSha1, true>;
template class TBlockDigest<TSha256, true>;

// The four rounds spelled out step by step: a loop that picks the function and the word for
// each step costs about three times as much, and the dump's texts pass through here whole.
void TMd5::Compress(const unsigned char* block) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLittle(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  // Rather than moving four variables along after each step, the calls below pass them in turned
  // order (a, d, c, b); after four steps the roles are back where they began.
  const auto step = [](auto f, std::uint32_t& w, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                       std::uint32_t word, std::uint32_t sine,
                       int shift) { w = x + RotateLeft(w + f(x, y, z) + word + sine, shift); };
  // Takes y's bit where x has a one and z's where it has a zero; G does the same with z choosing
  // between x and y.
  const auto F = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return z ^ (x & (y ^ z));
  };
  const auto G = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (z & (x ^ y));
  };
  const auto H = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; };
  const auto I = [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return y ^ (x | ~z); };
  for (int i = 0; i < 16; i += 4) {
    step(F, a, b, c, d, m[i], kMd5Sine[i], 7);
    step(F, d, a, b, c, m[i + 1], kMd5Sine[i + 1], 12);
    step(F, c, d, a, b, m[i + 2], kMd5Sine[i + 2], 17);
    step(F, b, c, d, a, m[i + 3], kMd5Sine[i + 3], 22);
  }
  for (int i = 16; i < 32; i += 4) {
    // The word index advances by 5 a step, modulo 16: i = 16 reads words 1, 6, 11 and 0. The next
    // two loops advance by 3 and by 7 in the same way.
    step(G, a, b, c, d, m[(5 * i + 1) % 16], kMd5Sine[i], 5);
    step(G, d, a, b, c, m[(5 * i + 6) % 16], kMd5Sine[i + 1], 9);
    step(G, c, d, a, b, m[(5 * i + 11) % 16], kMd5Sine[i + 2], 14);
    step(G, b, c, d, a, m[(5 * i + 16) % 16], kMd5Sine[i + 3], 20);
  }
  for (int i = 32; i < 48; i += 4) {
    step(H, a, b, c, d, m[(3 * i + 5) % 16], kMd5Sine[i], 4);
    step(H, d, a, b, c, m[(3 * i + 8) % 16], kMd5Sine[i + 1], 11);
    step(H, c, d, a, b, m[(3 * i + 11) % 16], kMd5Sine[i + 2], 16);
    step(H, b, c, d, a, m[(3 * i + 14) % 16], kMd5Sine[i + 3], 23);
  }
  for (int i = 48; i < 64; i += 4) {
    step(I, a, b, c, d, m[(7 * i) % 16], kMd5Sine[i], 6);
    step(I, d, a, b, c, m[(7 * i + 7) % 16], kMd5Sine[i + 1], 10);
    step(I, c, d, a, b, m[(7 * i + 14) % 16], kMd5Sine[i + 2], 15);
    step(I, b, c, d, a, m[(7 * i + 21) % 16], kMd5Sine[i + 3], 21);
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

std::string TMd5::Hex() {
  Pad();
  return HexOf(state_, false);
}

// As MD5's: four loops of twenty steps, the schedule kept in a ring of sixteen words.
void TSha1::Compress(const unsigned char* block) {
#ifdef VARNEL_SHA_INSTRUCTIONS
  if (useShaInstructions) {
    CompressWithShaInstructions(state_.data(), block);
    return;
  }
#endif
  std::uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = LoadBig(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  // The slots i + 13, i + 8, i + 2 and i, modulo 16, hold the words 3, 8, 14 and 16 steps back.
  // Each new word overwrites the oldest, so this must be called once for each i, in rising order;
  // word 16 replaces word 0.
  const auto word = [&w](int i) {
    if (i < 16) return w[i];
    const std::uint32_t next =
        RotateLeft(w[(i + 13) & 15] ^ w[(i + 8) & 15] ^ w[(i + 2) & 15] ^ w[i & 15], 1);
    w[i & 15] = next;
    return next;
  };
  const auto rounds = [&](int from, auto f, std::uint32_t k) {
    for (int i = from; i < from + 20; ++i) {
      const std::uint32_t next = RotateLeft(a, 5) + f(b, c, d) + e + k + word(i);
      e = d;
      d = c;
      c = RotateLeft(b, 30);
      b = a;
      a = next;
    }
  };
  rounds(
      0, [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return z ^ (x & (y ^ z)); },
      0x5A827999u);
  rounds(
      20, [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }, 0x6ED9EBA1u);
  rounds(
      40, [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return (x & y) | (z & (x | y)); },
      0x8F1BBCDCu);
  rounds(
      60, [](std::uint32_t x, std::uint32_t y, std::uint32_t z) { return x ^ y ^ z; }, 0xCA62C1D6u);
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

// Passing true can't force the instructions onto a processor without them, as the features are
// checked again.
void TSha1::UseProcessorInstructions(bool use) {
#ifdef VARNEL_SHA_INSTRUCTIONS
  useShaInstructions = use && ProcessorHasShaInstructions();
#else
  (void)use;
#endif
}

std::string TSha1::Hex() {
  Pad();
  return HexOf(state_, true);
}

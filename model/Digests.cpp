/*
 * Computes MD5 and SHA-1 digests as lowercase hex over input that may arrive in pieces. Update
 * buffers bytes until a block is full and hands each block to the derived class's Compress, which
 * folds it into state_. Hex pads and compresses what is left, then prints state_. Call Hex once,
 * at the end: padding changes state_ but leaves length_ alone, so a later Update or Hex would not
 * continue the same digest.
 */
#include "model/Digests.h"

#include <algorithm>
#include <cstring>

namespace {

// n must stay within 1 to 31, because shifting a 32-bit value by 32 is undefined; the callers here
// stay between 1 and 30.
std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Only the top byte needs the cast: a byte of 0x80 or more shifted left by 24 does not fit a
// signed int.
std::uint32_t LoadLittle(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint32_t LoadBig(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Writes each word byte by byte in the digest's own order: 0x67452301 gives "67452301" big-endian
// and "01234567" little-endian.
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

// MD5's per-step shifts and sines (RFC 1321).
constexpr int kMd5Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                               5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                               4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                               6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t kMd5Sine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

}  // namespace

template <typename Derived, bool BigEndian>
void TBlockDigest<Derived, BigEndian>::Update(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  length_ += size;
  if (used_ > 0) {
    const std::size_t take = std::min(size, block_.size() - used_);
    std::memcpy(block_.data() + used_, p, take);
    used_ += take;
    p += take;
    size -= take;
    // Still short of a block, so the input is used up and waits for the next call or for Pad.
    if (used_ < block_.size()) return;
    static_cast<Derived*>(this)->Compress(block_.data());
    used_ = 0;
  }
  // Whole blocks straight from the caller's bytes.
  for (; size >= block_.size(); p += block_.size(), size -= block_.size()) {
    static_cast<Derived*>(this)->Compress(p);
  }
  // Less than one block is left here, so used_ stays below the block size between calls; Pad
  // relies on that for its marker byte.
  std::memcpy(block_.data(), p, size);
  used_ = size;
}

template <typename Derived, bool BigEndian>
void TBlockDigest<Derived, BigEndian>::Pad() {
  const std::uint64_t bits = length_ * 8;
  block_[used_++] = 0x80;
  // The last eight bytes of the final block hold the length. With 55 bytes buffered the marker
  // brings used_ to 56 and all fits; with 56 it becomes 57, so this block is zero-filled and
  // compressed and the length goes into another one.
  if (used_ > 56) {
    std::memset(block_.data() + used_, 0, block_.size() - used_);
    static_cast<Derived*>(this)->Compress(block_.data());
    used_ = 0;
  }
  std::memset(block_.data() + used_, 0, 56 - used_);
  for (int i = 0; i < 8; ++i) {
    // For a 3-byte message bits is 24: the big-endian form puts 24 in byte 63, the little-endian
    // one in byte 56.
    const int shift = BigEndian ? 56 - 8 * i : 8 * i;
    block_[56 + static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> shift);
  }
  static_cast<Derived*>(this)->Compress(block_.data());
  used_ = 0;
}

// The template's members are defined in this source file, so other sources link against these two
// instantiations; a further digest needs its own line here.
template class TBlockDigest<TMd5, false>;
template class TBlockDigest<TSha1, true>;

void TMd5::Compress(const unsigned char* block) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLittle(block + 4 * i);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round visits all 16 words in another order: i = 16, 17, 18 read words 1, 6, 11.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Computed before the variables move along, since it needs the old a and b.
    const std::uint32_t next = b + RotateLeft(a + f + kMd5Sine[i] + m[g], kMd5Shift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // Adding to the earlier state, not replacing it, chains each block to those before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

std::string TMd5::Hex() {
  Pad();
  return HexOf(state_, false);
}

void TSha1::Compress(const unsigned char* block) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i) w[i] = LoadBig(block + 4 * i);
  // Each word depends only on earlier ones, so the array fills in ascending order: w[16] comes
  // from w[13], w[8], w[2] and w[0].
  for (int i = 16; i < 80; ++i) w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999u;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1u;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDCu;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6u;
    }
    const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
}

std::string TSha1::Hex() {
  Pad();
  return HexOf(state_, true);
}

// MD5 and SHA-1 of a content, computed piece by piece: what a dump's Text-content-md5 and
// Text-content-sha1 headers carry, so that the loader can prove each text arrived whole.
// SHA-256 names a large file's object in Git LFS.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// What both sums share: 64-byte blocks, the message length appended in the last one.
template <typename Derived, bool BigEndian>
class TBlockDigest {
 public:
  void Update(const void* data, std::size_t size);

 protected:
  // Pads the message and runs the last blocks; the state then holds the digest.
  void Pad();
  std::array<unsigned char, 64> block_{};
  std::size_t used_ = 0;
  std::uint64_t length_ = 0;  // bytes so far
};

class TMd5 : public TBlockDigest<TMd5, false> {
 public:
  // The digest in lower-case hex; the object is spent afterwards.
  std::string Hex();
  void Compress(const unsigned char* block);

 private:
  std::array<std::uint32_t, 4> state_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
};

class TSha1 : public TBlockDigest<TSha1, true> {
 public:
  std::string Hex();
  void Compress(const unsigned char* block);
  // Whether the processor's SHA instructions are used where it has them (they are, unless a
  // test asks for the portable rounds to check them as well).
  static void UseProcessorInstructions(bool use);

 private:
  std::array<std::uint32_t, 5> state_ = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                         0xC3D2E1F0u};
};

// FIPS 180-4; the rounds live in Sha256.cpp.
class TSha256 : public TBlockDigest<TSha256, true> {
 public:
  std::string Hex();
  void Compress(const unsigned char* block);
  // As TSha1's: the portable rounds can be asked for, to check them as well.
  static void UseProcessorInstructions(bool use);

 private:
  std::array<std::uint32_t, 8> state_ = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                         0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
};

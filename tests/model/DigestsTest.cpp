#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "model/sums/Crc32.h"
#include "model/sums/Digests.h"

namespace {

struct Vector {
  std::string input;
  const char* md5;
  const char* sha1;
};

// The published test vectors of both sums, with lengths on either side of the padding's
// block boundary and a message of many blocks.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
     "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
     "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

// SHA-1 twice: with the processor's instructions where it has them, and with the portable
// rounds.
TEST(DigestsTest, KnownVectorsWholeAndInPieces) {
  for (const bool instructions : {true, false}) {
    TSha1::UseProcessorInstructions(instructions);
    SCOPED_TRACE(instructions ? "processor's SHA instructions if any" : "portable rounds");
    for (const Vector& v : kVectors) {
      for (const std::size_t piece :
           {v.input.size() + 1, std::size_t{1}, std::size_t{63}, std::size_t{997}}) {
        TMd5 md5;
        TSha1 sha1;
        for (std::size_t at = 0; at < v.input.size(); at += piece) {
          const std::string part = v.input.substr(at, piece);
          md5.Update(part.data(), part.size());
          sha1.Update(part.data(), part.size());
        }
        EXPECT_EQ(md5.Hex(), v.md5) << v.input.size() << " bytes in pieces of " << piece;
        EXPECT_EQ(sha1.Hex(), v.sha1) << v.input.size() << " bytes in pieces of " << piece;
      }
    }
  }
  TSha1::UseProcessorInstructions(true);
}

// CRC-32 bit by bit, as the polynomial defines it.
std::uint32_t BitwiseCrc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    c ^= static_cast<unsigned char>(byte);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

// Both ways of summing (the processor's folding where it has it, and the tables) against the
// definition: every length up to a few folding steps, cut where the folding's 64- and 16-byte
// steps and the tables' 8-byte steps meet remainders.
TEST(DigestsTest, Crc32AgreesWithItsDefinitionAtEveryLengthAndCut) {
  std::mt19937 random(20);
  std::string bytes(700, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  for (const bool instructions : {true, false}) {
    TCrc32::UseProcessorInstructions(instructions);
    SCOPED_TRACE(instructions ? "processor's folding if any" : "tables");
    TCrc32 check;
    check.Update("123456789", 9);
    EXPECT_EQ(check.Value(), 0xCBF43926u);
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
      const std::string message = bytes.substr(0, length);
      for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{15}, length / 2}) {
        if (cut > length) continue;
        TCrc32 crc;
        crc.Update(message.data(), cut);
        crc.Update(message.data() + cut, length - cut);
        ASSERT_EQ(crc.Value(), BitwiseCrc32(message)) << length << " bytes cut at " << cut;
      }
    }
  }
  TCrc32::UseProcessorInstructions(true);
}

}  // namespace

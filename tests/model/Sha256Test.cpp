#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/sums/Digests.h"

namespace {

std::string Sha256Of(const std::string& message, std::size_t piece) {
  TSha256 sum;
  for (std::size_t at = 0; at < message.size(); at += piece) {
    const std::string part = message.substr(at, piece);
    sum.Update(part.data(), part.size());
  }
  return sum.Hex();
}

// Both ways of computing (the processor's instructions where it has them, and the portable
// rounds), in the caller's pieces of every kind.
class Sha256Test : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { TSha256::UseProcessorInstructions(GetParam()); }
  void TearDown() override { TSha256::UseProcessorInstructions(true); }
};

// The published vectors: empty, one block, the 448- and 896-bit messages on either side of
// the padding's boundary, and a million 'a'.
TEST_P(Sha256Test, KnownVectorsWholeAndInPieces) {
  const struct {
    std::string input;
    const char* sha256;
  } kVectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& v : kVectors) {
    for (const std::size_t piece :
         {v.input.size() + 1, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{997}}) {
      EXPECT_EQ(Sha256Of(v.input, piece), v.sha256)
          << v.input.size() << " bytes in pieces of " << piece;
    }
  }
}

// Every length around one and two blocks' padding, cut at every point: a cut's two parts
// summed one after the other give the sum of the whole, which the other way of computing
// agrees with.
TEST_P(Sha256Test, EveryCutAcrossBlockBoundariesGivesTheWholeSum) {
  std::mt19937 random(256);
  std::string bytes(200, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  for (std::size_t length = 0; length <= bytes.size(); ++length) {
    const std::string message = bytes.substr(0, length);
    TSha256::UseProcessorInstructions(!GetParam());
    const std::string other = Sha256Of(message, message.size() + 1);
    TSha256::UseProcessorInstructions(GetParam());
    const std::string whole = Sha256Of(message, message.size() + 1);
    EXPECT_EQ(whole, other) << length << " bytes";
    for (std::size_t cut = 0; cut <= length; ++cut) {
      TSha256 sum;
      sum.Update(message.data(), cut);
      sum.Update(message.data() + cut, length - cut);
      ASSERT_EQ(sum.Hex(), whole) << length << " bytes cut at " << cut;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, Sha256Test, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "ProcessorInstructionsIfAny" : "PortableRounds";
                         });

}  // namespace

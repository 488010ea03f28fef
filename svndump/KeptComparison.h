// Continuing a dump: the writer walks the kept revisions again, and what it would write is
// compared here with what the file keeps, byte for byte, instead of being written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "svndump/DumpReader.h"

// The kept part is not what this run writes; the text names the first byte that differs.
class DumpDifference : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a kept text is taken for the file revision that the plan puts there. Until a check-out
// has shown that the client's CRC and OriginalSize describe the content it delivers, every
// kept file revision is checked out again and its bytes compared.
enum class TTextProof {
  Unconfirmed,  // nothing checked out yet; the next kept file revision is checked out
  Crc32,        // a kept text of the revision's size and CRC-32 is that revision
  CheckOut,     // the client's figures are not those of its content: always checked out
};

class TKeptComparison {
 public:
  TKeptComparison(TDumpBytes& bytes, std::uint64_t keepBytes);

  std::uint64_t Position() const { return position_; }
  std::uint64_t KeepBytes() const { return keepBytes_; }
  TDumpBytes& Bytes() { return bytes_; }

  // Compares `data` with the kept bytes from Position() on. Throws DumpDifference at the first
  // byte that differs or that lies beyond the kept part.
  void Compare(const char* data, std::size_t size);
  // Passes over `size` kept bytes that were proven otherwise.
  void Pass(std::uint64_t size);
  // Throws DumpDifference unless the kept part ends at Position(); `where` says what this run
  // does there ("begins revision 7").
  void ExpectEnd(const std::string& where);
  // The CRC-32 of the `size` kept bytes at `offset`.
  std::uint32_t Crc32At(std::uint64_t offset, std::uint64_t size);
  // Hands the `size` kept bytes at `offset` to `take`, a chunk at a time.
  void ReadKept(std::uint64_t offset, std::uint64_t size,
                const std::function<void(const char* data, std::size_t size)>& take);

  TTextProof Proof = TTextProof::Unconfirmed;

 private:
  [[noreturn]] void Differ(std::uint64_t at, const char* written, std::size_t size);
  // The line of the kept bytes that holds byte `at`, as far as it goes before `at` when
  // `before` is set, else from `at` on.
  std::string KeptLine(std::uint64_t at, bool before);
  std::string Where(std::uint64_t at);

  TDumpBytes& bytes_;
  std::uint64_t keepBytes_;
  std::uint64_t position_ = 0;
  std::vector<char> buffer_;
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferUsed_ = 0;
};

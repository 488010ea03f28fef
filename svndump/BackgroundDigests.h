// The MD5 and SHA-1 of texts already in the dump's buffer, summed on a second thread. A node's
// headers are buffered with placeholders of the digests' length, its text after them, and the
// digests are put in place just before the buffer is written out: the summing overlaps the
// next check-outs instead of holding up each node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Worker;
}

class TBackgroundDigests {
 public:
  static constexpr std::size_t kMd5Length = 32;
  static constexpr std::size_t kSha1Length = 40;

  TBackgroundDigests();
  ~TBackgroundDigests();
  TBackgroundDigests(const TBackgroundDigests&) = delete;
  TBackgroundDigests& operator=(const TBackgroundDigests&) = delete;

  // Puts the digests of `content` in hex at `md5` and `sha1` (kMd5Length and kSha1Length
  // characters), here and now.
  static void SumInto(char* md5, char* sha1, const std::vector<char>& content);

  // Sums `content`; its digests in hex go at `md5At` and `sha1At` of the output.
  void Add(std::vector<char> content, std::uint64_t md5At, std::uint64_t sha1At);
  // The output's bytes [position, position + size) are about to be written out: the digests
  // added so far, all of which lie among them, are waited for and put in place.
  void Finish(char* data, std::size_t size, std::uint64_t position);

 private:
  struct TText {
    std::vector<char> Content;
    std::uint64_t Md5At = 0;
    std::uint64_t Sha1At = 0;
    char Md5[kMd5Length];
    char Sha1[kSha1Length];
  };
  // Hands the texts added since the last time to the thread (or, without one, sums them here).
  void HandOver();

  bool noWorker_ = false;
  std::vector<std::unique_ptr<TText>> texts_;  // every text not yet put in place
  std::size_t handedOver_ = 0;                 // how many of them the thread has
  std::size_t waitingBytes_ = 0;               // the size of the others
  // Last: ended, its jobs run, before the texts they read go.
  std::unique_ptr<platform::Worker> worker_;
};

// Writes to a pipe handed to a thread of their own, so that our work and the reader's
// overlap instead of taking turns over the pipe's few KiB. Used by OutputFile for pipes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#include "platform/Worker.h"

namespace platform {

class WriteQueue {
 public:
  // One system write of at most `size` bytes: returns how many were written, or throws.
  using WriteSome = std::function<std::size_t(const char* data, std::size_t size)>;
  static constexpr std::size_t kChunkSize = 1 << 20;

  // Holds up to `maxBytes` (at least one chunk) handed over and not yet written.
  WriteQueue(WriteSome writeSome, std::size_t maxBytes);
  // Lets what was handed over be written, as far as it goes.
  ~WriteQueue() = default;
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Copies the bytes and returns, waiting while the queue is full. A write that failed
  // before throws its exception here, and every call after it does too.
  void Write(const void* data, std::size_t size);
  // Returns once everything handed over is written; throws the failure of any write.
  void Finish();
  // Bytes handed over and not (or never, after a failure) written.
  std::uint64_t Queued() const { return accepted_ - delivered_.load(std::memory_order_acquire); }

 private:
  void ThrowFailure() const;
  void WriteChunk(const char* data, std::size_t size);

  WriteSome writeSome_;
  std::size_t maxChunks_;
  std::uint64_t accepted_ = 0;
  std::atomic<std::uint64_t> delivered_{0};
  // Set once, on the thread, before `failed_` is: the caller reads it only after seeing that.
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
  Worker worker_;  // last, so that its thread has ended before the rest goes
};

}  // namespace platform

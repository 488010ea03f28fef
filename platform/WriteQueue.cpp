/*
 * Cuts the caller's bytes into chunks and writes them in order on the worker's thread, holding the
 * caller back while the queue is full. A failed write is kept and thrown on the caller's side by
 * Write and Finish.
 */
#include "platform/WriteQueue.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {

// The limit rounds down to whole chunks: 2.5 MiB gives 2, and less than 1 MiB still gives 1.
WriteQueue::WriteQueue(WriteSome writeSome, std::size_t maxBytes)
    : writeSome_(std::move(writeSome)),
      maxChunks_(std::max<std::size_t>(1, maxBytes / kChunkSize)) {}

void WriteQueue::ThrowFailure() const {
  if (failed_.load(std::memory_order_acquire)) std::rethrow_exception(failure_);
}

void WriteQueue::Write(const void* data, std::size_t size) {
  auto bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t part = std::min(size, kChunkSize);
    // Leaves room for the chunk about to be queued, so that at most maxChunks_ are held.
    worker_.WaitForRoom(maxChunks_ - 1);
    ThrowFailure();
    std::vector<char> chunk(bytes, bytes + part);
    accepted_ += part;
    worker_.Run([this, chunk = std::move(chunk)] { WriteChunk(chunk.data(), chunk.size()); });
    bytes += part;
    size -= part;
  }
}

void WriteQueue::WriteChunk(const char* data, std::size_t size) {
  // After a failure nothing more is written: the output ends where the failure left it.
  if (failed_.load(std::memory_order_relaxed)) return;
  try {
    while (size > 0) {
      const std::size_t written = writeSome_(data, size);
      delivered_.fetch_add(written, std::memory_order_release);
      data += written;
      size -= written;
    }
  } catch (...) {
    // Caught here because the Worker's Wait would give the exception up after one throw; this one
    // stays for later calls.
    failure_ = std::current_exception();
    failed_.store(true, std::memory_order_release);
  }
}

void WriteQueue::Finish() {
  worker_.Wait();
  ThrowFailure();
}

}  // namespace platform

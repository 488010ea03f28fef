#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/Files.h"
#include "platform/WriteQueue.h"

namespace {

using platform::WriteError;
using platform::WriteQueue;

// Everything handed over is written in order, in pieces as small as the system takes; the
// queue holds no more than its bound.
TEST(WriteQueue, WritesEverythingInOrderWithinItsBound) {
  std::string received;
  WriteQueue queue(
      [&](const char* data, std::size_t size) {
        const std::size_t part = std::min<std::size_t>(size, 4093);
        received.append(data, part);
        return part;
      },
      2 * WriteQueue::kChunkSize);
  std::uint64_t most = 0;
  std::string sent;
  for (int i = 0; i < 3000; ++i) sent += "record " + std::to_string(i) + " with some text\n";
  for (int round = 0; round < 20; ++round) {
    queue.Write(sent.data(), sent.size());
    queue.Write("", 0);
    most = std::max(most, queue.Queued());
  }
  queue.Finish();
  EXPECT_EQ(queue.Queued(), 0u);
  ASSERT_EQ(received.size(), 20 * sent.size());
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(received.compare(round * sent.size(), sent.size(), sent), 0) << round;
  }
  EXPECT_LE(most, 2 * WriteQueue::kChunkSize);
}

// A write that fails is thrown by the next Write and by Finish, again and again; nothing after
// it is written, and what it did not write stays counted as queued.
TEST(WriteQueue, AFailedWriteReachesTheCallerAndEndsTheWriting) {
  std::size_t taken = 0;
  std::size_t calls = 0;
  WriteQueue queue(
      [&](const char*, std::size_t size) -> std::size_t {
        ++calls;
        if (taken + size > 1500000) {
          taken += 1000;  // in part, then the failure
          if (taken > 1500000) throw WriteError("cannot write to the reader: it has gone away");
          return 1000;
        }
        taken += size;
        return size;
      },
      WriteQueue::kChunkSize);
  const std::string chunk(WriteQueue::kChunkSize, 'z');
  std::string error;
  try {
    for (int i = 0; i < 50; ++i) queue.Write(chunk.data(), chunk.size());
  } catch (const WriteError& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "cannot write to the reader: it has gone away");
  EXPECT_THROW(queue.Write("x", 1), WriteError);
  EXPECT_THROW(queue.Finish(), WriteError);
  const std::size_t callsAtFailure = calls;
  EXPECT_THROW(queue.Finish(), WriteError);
  EXPECT_EQ(calls, callsAtFailure);
  EXPECT_LE(taken, 1501000u);
  EXPECT_GT(queue.Queued(), 0u);
}

}  // namespace

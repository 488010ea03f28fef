// One output written through a large buffer: a dump or a stream to a file or to standard
// output. File contents are copied straight into the buffer chunk by chunk, so that a file of
// any size passes with flat memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Files.h"

namespace platform {

// Reads the next part of a copy of `size` bytes of `source`, `copied` of them done, into
// `into` (at most `room` bytes); a source that ends early throws FileError naming it.
std::size_t ReadNextPart(InputFile& source, char* into, std::size_t room, std::uint64_t copied,
                         std::uint64_t size);

class BufferedOutput {
 public:
  static constexpr std::size_t kBufferSize = 1 << 20;

  explicit BufferedOutput(OutputFile file);
  // Writes out what is buffered and closes, both quietly, unless a write has failed already;
  // call Close() to learn of failures.
  ~BufferedOutput();
  BufferedOutput(const BufferedOutput&) = delete;
  BufferedOutput& operator=(const BufferedOutput&) = delete;

  // A failed write, flush or close throws WriteError naming the output and the reason.
  void Write(const void* data, std::size_t size);
  void Write(std::string_view text) { Write(text.data(), text.size()); }
  // Copies exactly `size` bytes of `source` from where it stands. A read error, or a source
  // that ends early, throws FileError (not WriteError) naming the source. `seen`, when given,
  // is shown each chunk as it passes, so that a sum is taken in the same pass.
  void WriteFrom(InputFile& source, std::uint64_t size,
                 const std::function<void(const char*, std::size_t)>& seen = nullptr);
  // Makes room for `size` bytes (at most the buffer's size), flushing first if they would not
  // fit: the next writes of that many bytes then stay in the buffer together.
  void MakeRoom(std::size_t size);
  // Cuts the file after its first `keepBytes` bytes and goes on writing from there; nothing
  // may be buffered. Throws WriteError.
  void CutAt(std::uint64_t keepBytes);
  // Flushes and closes; throws WriteError on failure.
  void Close();
  // `finish` sees the buffered bytes, where they stand in the output, just before they are
  // written out, and may still change them: what is summed on another thread is filled in
  // after the bytes around it were buffered.
  using Finisher = std::function<void(char* data, std::size_t size, std::uint64_t position)>;
  void SetFinisher(Finisher finish) { finish_ = std::move(finish); }

  OutputFile& File() { return file_; }
  const std::string& Path() const { return file_.Path(); }
  // Bytes written so far, buffered ones included, and how many have reached the output (not
  // those that a pipe's queue still holds).
  std::uint64_t Position() const { return written_ + used_; }
  std::uint64_t Written() const { return written_ - file_.Queued(); }

 private:
  void Flush();
  void WriteThrough(const void* data, std::size_t size);

  OutputFile file_;
  std::vector<char> buffer_;
  Finisher finish_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace platform

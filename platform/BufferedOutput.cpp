/*
 * Gathers small writes in a buffer of fixed size and hands it to the file when the next bytes do
 * not fit. written_ counts what the file was given and used_ what still waits, so their sum is the
 * position in the output. A failed write sets failed_, after which the destructor leaves the file
 * alone.
 */
#include "platform/BufferedOutput.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

std::size_t ReadNextPart(InputFile& source, char* into, std::size_t room, std::uint64_t copied,
                         std::uint64_t size) {
  const std::size_t got = source.Read(into, room);
  if (got == 0) {
    throw FileError("cannot read file '" + source.Path() + "' whole: it ended after " +
                    std::to_string(copied) + " of " + std::to_string(size) + " bytes");
  }
  return got;
}

BufferedOutput::BufferedOutput(OutputFile file) : file_(std::move(file)), buffer_(kBufferSize) {}

BufferedOutput::~BufferedOutput() {
  if (closed_ || failed_) return;
  // An exception is passing through the writer: keep what was written, as far as it goes.
  try {
    Flush();
    file_.Close();
  } catch (...) {
  }
}

void BufferedOutput::Write(const void* data, std::size_t size) {
  // Compared with the room left rather than by adding size to used_, which could overflow.
  if (size <= buffer_.size() - used_) {
    std::memcpy(buffer_.data() + used_, data, size);
    used_ += size;
    return;
  }
  Flush();
  if (size < buffer_.size()) {
    std::memcpy(buffer_.data(), data, size);
    used_ = size;
    return;
  }
  // A block as large as the buffer or larger goes out from the caller's memory, past finish_.
  WriteThrough(data, size);
}

void BufferedOutput::WriteFrom(InputFile& source, std::uint64_t size,
                               const std::function<void(const char*, std::size_t)>& seen) {
  std::uint64_t copied = 0;
  while (copied < size) {
    // Leaves room for at least one byte: a read into no room would give 0, which ReadNextPart
    // takes for the source's end.
    if (used_ == buffer_.size()) Flush();
    const std::size_t room = std::min<std::uint64_t>(buffer_.size() - used_, size - copied);
    const std::size_t got = ReadNextPart(source, buffer_.data() + used_, room, copied, size);
    if (seen) seen(buffer_.data() + used_, got);
    used_ += got;
    copied += got;
  }
}

void BufferedOutput::MakeRoom(std::size_t size) {
  if (size > buffer_.size()) throw std::logic_error("BufferedOutput::MakeRoom() beyond the buffer");
  if (size > buffer_.size() - used_) Flush();
}

void BufferedOutput::CutAt(std::uint64_t keepBytes) {
  try {
    file_.CutAt(keepBytes);
  } catch (const FileError& e) {
    failed_ = true;
    throw WriteError(e.what());
  }
  // used_ stays as it is, so Position() equals keepBytes only because nothing is buffered.
  written_ = keepBytes;
}

void BufferedOutput::Flush() {
  if (used_ == 0) return;
  // written_ is still the place of the buffer's first byte here, as WriteThrough moves it on only
  // after the write.
  if (finish_) finish_(buffer_.data(), used_, written_);
  WriteThrough(buffer_.data(), used_);
  used_ = 0;
}

void BufferedOutput::WriteThrough(const void* data, std::size_t size) {
  try {
    file_.Write(data, size);
  } catch (const FileError& e) {
    failed_ = true;
    throw WriteError(e.what());
  }
  written_ += size;
}

void BufferedOutput::Close() {
  if (closed_) return;
  Flush();
  // Set before the file is closed, so that neither a second Close() nor the destructor tries again
  // after a failure.
  closed_ = true;
  try {
    file_.Close();
  } catch (const FileError& e) {
    failed_ = true;
    throw WriteError(e.what());
  }
}

}  // namespace platform

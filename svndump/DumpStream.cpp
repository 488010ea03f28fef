#include "svndump/DumpStream.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"

TDumpStream::TDumpStream(const std::string& path)
    : file_(std::make_unique<platform::OutputFile>(path)), buffer_(kBufferSize) {}

TDumpStream::TDumpStream(const std::string& path, std::uint64_t keepBytes)
    : file_(std::make_unique<platform::OutputFile>(path, keepBytes)), buffer_(kBufferSize) {}

TDumpStream::~TDumpStream() {
  if (closed_ || failed_) return;
  // An exception is passing through the writer: keep what was written, as far as it goes.
  try {
    Flush();
    file_->Close();
  } catch (...) {
  }
}

void TDumpStream::Write(const void* data, std::size_t size) {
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
  try {
    file_->Write(data, size);
  } catch (const platform::FileError& e) {
    failed_ = true;
    throw DumpWriteError(e.what());
  }
}

void TDumpStream::WriteFrom(platform::InputFile& source, std::uint64_t size) {
  std::uint64_t copied = 0;
  while (copied < size) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t room = std::min<std::uint64_t>(buffer_.size() - used_, size - copied);
    const std::size_t got = source.Read(buffer_.data() + used_, room);
    if (got == 0) {
      throw platform::FileError("cannot read file '" + source.Path() + "' whole: it ended after " +
                                std::to_string(copied) + " of " + std::to_string(size) + " bytes");
    }
    used_ += got;
    copied += got;
  }
}

void TDumpStream::Flush() {
  if (used_ == 0) return;
  try {
    file_->Write(buffer_.data(), used_);
  } catch (const platform::FileError& e) {
    failed_ = true;
    throw DumpWriteError(e.what());
  }
  used_ = 0;
}

void TDumpStream::Close() {
  if (closed_) return;
  Flush();
  closed_ = true;
  try {
    file_->Close();
  } catch (const platform::FileError& e) {
    failed_ = true;
    throw DumpWriteError(e.what());
  }
}

const std::string& TDumpStream::Path() const { return file_->Path(); }

#include "svndump/DumpStream.h"

#include <algorithm>
#include <cstring>

#include "model/Crc32.h"
#include "platform/Files.h"
#include "svndump/KeptComparison.h"

std::uint64_t TContinuedFileBytes::Size() const { return file_.Size(); }

std::size_t TContinuedFileBytes::ReadAt(std::uint64_t offset, void* data, std::size_t size) {
  return file_.ReadAt(offset, data, size);
}

TDumpStream::TDumpStream(const std::string& path)
    : file_(std::make_unique<platform::OutputFile>(path)), buffer_(kBufferSize) {}

TDumpStream::TDumpStream(std::unique_ptr<platform::OutputFile> file, std::uint64_t keepBytes)
    : file_(std::move(file)), buffer_(kBufferSize) {
  if (keepBytes == 0) {
    file_->CutAt(0);
    return;
  }
  keptBytes_ = std::make_unique<TContinuedFileBytes>(*file_);
  kept_ = std::make_unique<TKeptComparison>(*keptBytes_, keepBytes);
}

TDumpStream::~TDumpStream() {
  if (closed_ || failed_) return;
  // An exception is passing through the writer: keep what was written, as far as it goes.
  try {
    Flush();
    file_->Close();
  } catch (...) {
  }
}

void TDumpStream::StartWriting(const std::string& where) {
  if (!kept_) return;
  kept_->ExpectEnd(where);
  written_ = kept_->KeepBytes();
  try {
    file_->CutAt(written_);
  } catch (const platform::FileError& e) {
    failed_ = true;
    throw DumpWriteError(e.what());
  }
  kept_.reset();
  keptBytes_.reset();
}

std::uint64_t TDumpStream::Position() const { return kept_ ? kept_->Position() : written_ + used_; }

void TDumpStream::Write(const void* data, std::size_t size) {
  if (kept_) {
    kept_->Compare(static_cast<const char*>(data), size);
    return;
  }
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
  WriteThrough(data, size);
}

void TDumpStream::WriteFrom(platform::InputFile& source, std::uint64_t size, TCrc32* crc) {
  std::uint64_t copied = 0;
  while (copied < size) {
    if (used_ == buffer_.size()) Flush();
    const std::size_t room = std::min<std::uint64_t>(buffer_.size() - used_, size - copied);
    const std::size_t got = source.Read(buffer_.data() + used_, room);
    if (got == 0) {
      throw platform::FileError("cannot read file '" + source.Path() + "' whole: it ended after " +
                                std::to_string(copied) + " of " + std::to_string(size) + " bytes");
    }
    if (crc != nullptr) crc->Update(buffer_.data() + used_, got);
    // While comparing, the buffer only carries the bytes to their comparison.
    if (kept_) {
      kept_->Compare(buffer_.data() + used_, got);
    } else {
      used_ += got;
    }
    copied += got;
  }
}

void TDumpStream::PassKept(std::uint64_t size) {
  if (!kept_) throw std::logic_error("TDumpStream::PassKept() while writing");
  kept_->Pass(size);
}

void TDumpStream::Flush() {
  if (used_ == 0) return;
  WriteThrough(buffer_.data(), used_);
  used_ = 0;
}

void TDumpStream::WriteThrough(const void* data, std::size_t size) {
  try {
    file_->Write(data, size);
  } catch (const platform::FileError& e) {
    failed_ = true;
    throw DumpWriteError(e.what());
  }
  written_ += size;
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

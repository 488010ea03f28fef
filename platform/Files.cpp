// What the file services of both systems share, built on the system-specific ones.
#include "platform/Files.h"

#include <exception>
#include <utility>

#include "platform/WriteQueue.h"

namespace platform {

std::string ReadWholeFile(const std::string& path) {
  InputFile file(path);
  // Sized once from the start; a file that grows while it is read is read to its new end.
  std::string bytes(file.Size(), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const std::size_t count = file.Read(bytes.data() + got, bytes.size() - got);
    if (count == 0) break;
    got += count;
  }
  bytes.resize(got);
  char more[65536];
  while (const std::size_t count = file.Read(more, sizeof more)) bytes.append(more, count);
  return bytes;
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      read_(std::move(other.read_)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    Unmap();
    view_ = std::exchange(other.view_, nullptr);
    size_ = std::exchange(other.size_, 0);
    read_ = std::move(other.read_);
  }
  return *this;
}

MappedFile::~MappedFile() { Unmap(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      handle_(std::exchange(other.handle_, -1)),
      owned_(other.owned_),
      pipe_(other.pipe_),
      queue_(std::move(other.queue_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    path_ = std::exchange(other.path_, {});
    handle_ = std::exchange(other.handle_, -1);
    owned_ = other.owned_;
    pipe_ = other.pipe_;
    queue_ = std::move(other.queue_);
  }
  return *this;
}

OutputFile::~OutputFile() { CloseQuietly(); }

void OutputFile::StartQueue(const PipeTuning& pipe) {
  if (pipe.queueBytes == 0) return;
  // The queue's thread writes through copies: the handle stays the same while the queue runs
  // (it is closed only after the queue has finished), whereas this object may move.
  queue_ = std::make_unique<WriteQueue>(
      [handle = handle_, path = path_, owned = owned_, isPipe = pipe_](const char* data,
                                                                       std::size_t size) {
        return WriteSome(handle, path, owned, isPipe, data, size);
      },
      pipe.queueBytes);
}

void OutputFile::Write(const void* data, std::size_t size) {
  if (handle_ == -1) throw WriteError("cannot write file '" + path_ + "': the file is closed");
  if (queue_) return queue_->Write(data, size);
  auto bytes = static_cast<const char*>(data);
  while (size > 0) {
    const std::size_t written = WriteSome(handle_, path_, owned_, pipe_, bytes, size);
    bytes += written;
    size -= written;
  }
}

void OutputFile::Close() {
  if (handle_ == -1) return;
  std::exception_ptr failure;
  if (queue_) {
    try {
      queue_->Finish();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  try {
    CloseOwnHandle();
  } catch (...) {
    if (!failure) throw;
  }
  // The write that failed says more than a close that failed after it.
  if (failure) std::rethrow_exception(failure);
}

std::uint64_t OutputFile::Queued() const { return queue_ ? queue_->Queued() : 0; }

InputFile::InputFile(InputFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), handle_(std::exchange(other.handle_, -1)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Release();
    path_ = std::exchange(other.path_, {});
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

InputFile::~InputFile() { Release(); }

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      handle_(std::exchange(other.handle_, -1)),
      removeTried_(std::exchange(other.removeTried_, true)) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    RemoveQuietly();
    path_ = std::exchange(other.path_, {});
    handle_ = std::exchange(other.handle_, -1);
    removeTried_ = std::exchange(other.removeTried_, true);
  }
  return *this;
}

PrivateFolder::~PrivateFolder() { RemoveQuietly(); }

void PrivateFolder::RemoveQuietly() noexcept {
  try {
    Remove();
  } catch (const FileError&) {
    // Nobody to tell: owners that must say what is left call Remove() themselves.
  }
}

}  // namespace platform

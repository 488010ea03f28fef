#include "tcsim/LockFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tcsim/FsPath.h"

namespace tcsim {

std::optional<LockFile> LockFile::TryTake(const std::filesystem::path& path) {
  // Not handed on to programs that this one starts: the place is this process's alone.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    throw std::runtime_error("cannot open lock file " + Utf8FromPath(path) + ": " +
                             std::strerror(errno));
  }
  // flock, not fcntl: its lock belongs to this open file, so a second open in this very
  // process is refused too, and it is released when the file is closed or the process ends.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;
    throw std::runtime_error("cannot lock " + Utf8FromPath(path) + ": " + std::strerror(error));
  }
  return LockFile(fd);
}

void LockFile::Close() noexcept {
  if (handle_ != kNone) close(static_cast<int>(handle_));
  handle_ = kNone;
}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

LockFile::~LockFile() { Close(); }

}  // namespace tcsim

#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/RunLock.h"

namespace platform {

RunLock::RunLock(const std::string& path) : lockPath_(path + ".lock") {
  // The holder removes the file as it lets go, so a lock won on a file that is no longer the
  // one at the path guards nothing: it is tried again on the new one.
  for (;;) {
    const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
      throw FileError("cannot lock file '" + lockPath_ +
                      "': " + std::system_category().message(errno));
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        close(fd);
        throw FileError("cannot use '" + path + "': it is in use by another run");
      }
      // ENOLCK, EOPNOTSUPP: the file system keeps no locks.
    }
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(lockPath_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      handle_ = fd;
      return;
    }
    close(fd);
  }
}

void RunLock::Release() noexcept {
  if (handle_ < 0) return;
  // Removed while still locked, so that no other run takes the lock on a file about to go.
  unlink(lockPath_.c_str());
  close(static_cast<int>(std::exchange(handle_, -1)));
}

}  // namespace platform

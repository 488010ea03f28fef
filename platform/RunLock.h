// A lock that keeps two runs from working on one file at once (two updates from one state
// file). It is held on a companion file, PATH + ".lock", so that the file itself can still be
// replaced by renaming a new one over it; the system lets it go when the process ends however
// it ends, so that a killed run never blocks the next.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class RunLock {
 public:
  // Locks `path` + ".lock" at once, or throws FileError: "cannot use 'STATE': it is in use by
  // another run" when another holds it, or the system's reason. A file system that keeps no
  // locks leaves the run unguarded, as the output file's lock does.
  explicit RunLock(const std::string& path);
  // Releases the lock; the companion file is removed.
  ~RunLock();
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  const std::string& LockPath() const { return lockPath_; }

 private:
  void Release() noexcept;

  std::string lockPath_;
  std::intptr_t handle_ = -1;
};

}  // namespace platform

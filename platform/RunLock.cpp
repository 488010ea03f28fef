// What the run lock of both systems shares.
#include "platform/RunLock.h"

#include <utility>

namespace platform {

RunLock::~RunLock() { Release(); }

RunLock::RunLock(RunLock&& other) noexcept
    : lockPath_(std::move(other.lockPath_)), handle_(std::exchange(other.handle_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  if (this != &other) {
    Release();
    lockPath_ = std::move(other.lockPath_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

}  // namespace platform

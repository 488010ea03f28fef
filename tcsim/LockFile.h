// A file that one process at a time holds open: the system lets go of it when the holder
// closes it or ends in any way, killed included.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tcsim {

class LockFile {
 public:
  // Creates `path` if needed and takes it; nullopt when someone else holds it. Any other
  // failure throws std::runtime_error naming the path and the system's reason.
  static std::optional<LockFile> TryTake(const std::filesystem::path& path);

  LockFile(LockFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

 private:
  static constexpr std::intptr_t kNone = -1;
  explicit LockFile(std::intptr_t handle) : handle_(handle) {}
  void Close() noexcept;

  std::intptr_t handle_ = kNone;
};

}  // namespace tcsim

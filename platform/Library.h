// Loading a shared library by its full path and finding its exported names.
#pragma once

#include <string>
#include <utility>

namespace platform {

// A loaded library; move-only, unloaded when destroyed.
class Library {
 public:
  Library() = default;
  ~Library() { Unload(); }
  Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Library& operator=(Library&& other) noexcept {
    if (this != &other) {
      Unload();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Loads the library at `path` (UTF-8). On failure returns an unloaded Library and puts
  // the system's reason into `error`.
  static Library Load(const std::string& path, std::string& error);

  bool IsLoaded() const { return handle_ != nullptr; }
  // The address of an exported name, or null when the library does not export it.
  void* Symbol(const char* name) const;
  void Unload();

 private:
  void* handle_ = nullptr;
};

}  // namespace platform

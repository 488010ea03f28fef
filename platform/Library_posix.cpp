/*
 * Implements library loading, lookup and unloading on top of dlopen, dlsym and dlclose.
 */
#include <dlfcn.h>

#include "platform/Library.h"

namespace platform {

Library Library::Load(const std::string& path, std::string& error) {
  Library library;
  // Clears any older error, so that the reason read below belongs to this dlopen.
  dlerror();
  library.handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library.handle_ == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load '" + path + "'";
  }
  return library;
}

void* Library::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}

void Library::Unload() {
  if (handle_ != nullptr) dlclose(std::exchange(handle_, nullptr));
}

}  // namespace platform

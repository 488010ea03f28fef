/*
 * Implements library loading, lookup and unloading on top of LoadLibraryExW, GetProcAddress and
 * FreeLibrary.
 */
#include "platform/Library.h"
#include "platform/Win32.h"

namespace platform {

Library Library::Load(const std::string& path, std::string& error) {
  Library library;
  // The library's own folder is searched for its dependencies, not ours.
  HMODULE module =
      LoadLibraryExW(win32::Widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // On failure `handle_` stays null, so the result reports itself as not loaded.
  if (module == nullptr) {
    error = win32::LastErrorText();
  } else {
    library.handle_ = reinterpret_cast<void*>(module);
  }
  return library;
}

void* Library::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

void Library::Unload() {
  // Clearing `handle_` here makes a second Unload, such as the destructor's, do nothing.
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
}

}  // namespace platform

// What each of the two client bindings keeps and how a wrapper reaches its entry point.
#pragma once

#include <string>

#include "platform/Files.h"
#include "platform/Library.h"
#include "tcclient/TCVcsTypes.h"
#include "tcclient/TCVcsUtils.h"

// One client library: where the client is, the loaded library, and a slot per entry point.
template <typename Slots>
struct TClientBinding {
  std::string clientDir;  // looked up once, kept even when a load fails
  platform::Library library;
  Slots slots;

  // The full path of `libraryName` in the client's folder, which must exist.
  std::string LibraryPath(const char* libraryName) {
    if (clientDir.empty()) clientDir = GetTCInstallDir();
    const std::string path = AddTrailingBackslash(clientDir) + libraryName;
    if (!platform::FileExists(path)) {
      throw EGpvCannotLocateClient("Could not locate TC Client: " + path);
    }
    return path;
  }

  // The bound entry point of a wrapper, calling `load` first when the slot is empty.
  template <typename Fn>
  Fn EntryPoint(Fn Slots::*slot, const char* wrapper, void (*load)()) {
    if (slots.*slot == nullptr) load();
    Fn fn = slots.*slot;
    if (fn == nullptr) {
      throw EGpvFunctionNotExported(std::string("Function not exported: ") + wrapper);
    }
    return fn;
  }
};

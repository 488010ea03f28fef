// What each of the two client bindings keeps, how it loads and binds its library, and how a
// wrapper reaches its entry point.
#pragma once

#include <string>
#include <utility>

#include "platform/Files.h"
#include "platform/Library.h"
#include "tcclient/TCVcsTypes.h"
#include "tcclient/TCVcsUtils.h"

// A name that is bound but never called keeps only its address.
using AddressOnly = void*;

#define VARNEL_DECLARE_SLOT(name, type) type name = nullptr;
#define VARNEL_BIND_SLOT(name, type) name = reinterpret_cast<type>(library.Symbol(#name));
#define VARNEL_COUNT_NAME(name, type) +1

// The names that both libraries export, last in both lists: export, import and backup.
#define TC_SHARED_ENTRY_POINTS(X)         \
  X(TCDVcsBeginExport, AddressOnly)       \
  X(TCDVcsGetExportProgress, AddressOnly) \
  X(TCDVcsGetExportResult, AddressOnly)   \
  X(TCDVcsGetExportSize, AddressOnly)     \
  X(TCDVcsGetExportData, AddressOnly)     \
  X(TCDVcsEndExport, AddressOnly)         \
  X(TCDVcsBeginImport, AddressOnly)       \
  X(TCDVcsSetImportData, AddressOnly)     \
  X(TCDVcsDoImport, AddressOnly)          \
  X(TCDVcsGetImportProgress, AddressOnly) \
  X(TCDVcsGetImportResult, AddressOnly)   \
  X(TCDVcsEndImport, AddressOnly)         \
  X(VcsBackup, AddressOnly)

// VARNEL_CLIENT_SLOTS(Slots, ENTRY_POINTS, count, load): the slots of a library's list of
// entry points (X(name, type) per name, in the order they are looked up), checked to be
// `count`, with the function that loads the library when a wrapper finds its slot empty.
#define VARNEL_CLIENT_SLOTS(Slots, ENTRY_POINTS, count, load)                           \
  struct Slots {                                                                        \
    ENTRY_POINTS(VARNEL_DECLARE_SLOT)                                                   \
    static void Load() { load(); }                                                      \
    /* A name the library does not export leaves its slot null; its wrapper says so. */ \
    void BindAll(const platform::Library& library) { ENTRY_POINTS(VARNEL_BIND_SLOT) }   \
  };                                                                                    \
  static_assert(0 ENTRY_POINTS(VARNEL_COUNT_NAME) == (count), #Slots " binds " #count " names")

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

  // Loads the library at `path` and binds every slot. False, with the system's reason in
  // `error`, when it does not load.
  bool Load(const std::string& path, std::string& error) {
    platform::Library loaded = platform::Library::Load(path, error);
    if (!loaded.IsLoaded()) return false;
    slots.BindAll(loaded);
    library = std::move(loaded);
    return true;
  }

  // Every slot null, then the library unloaded.
  void Unload() {
    slots = Slots{};
    library.Unload();
  }
};

// The one binding of a library's slots.
template <typename Slots>
TClientBinding<Slots>& BindingOf() {
  static TClientBinding<Slots> binding;
  return binding;
}

// The bound entry point of a wrapper, loading the library first when the slot is empty.
template <typename Slots, typename Fn>
Fn EntryPoint(Fn Slots::*slot, const char* wrapper) {
  TClientBinding<Slots>& binding = BindingOf<Slots>();
  if (binding.slots.*slot == nullptr) Slots::Load();
  Fn fn = binding.slots.*slot;
  if (fn == nullptr) {
    throw EGpvFunctionNotExported(std::string("Function not exported: ") + wrapper);
  }
  return fn;
}

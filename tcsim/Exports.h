// How the stand-in's entry points leave the library: undecorated C names, nothing else visible.
#pragma once

#include <type_traits>

#include "tcclient/TCAbi.h"

#ifdef _WIN32
#define TCSIM_EXPORT extern "C" __declspec(dllexport)
#else
#define TCSIM_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Checks a definition against the signature that the caller binds it with.
#define TCSIM_CHECK_SIGNATURE(name, type) \
  static_assert(std::is_same_v<decltype(&name), type>, #name " does not match " #type)

namespace tcsim {

// Entry points return a code or a byte; an exception must never cross into the caller.
template <typename Result, typename Body>
Result CallWithoutThrowing(Result onException, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return onException;
  }
}

}  // namespace tcsim

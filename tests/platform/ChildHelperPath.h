// Where the platform tests find the small program they start (ChildHelper.cpp), beside them.
#pragma once

#include <string>

#include "tests/support/TestSupport.h"

namespace platform_test {

#ifdef _WIN32
inline constexpr const char* kHelperFile = "varnel_child_helper.exe";
#else
inline constexpr const char* kHelperFile = "varnel_child_helper";
#endif

inline std::string Helper() {
  return testing_support::Join(testing_support::BinDir(), kHelperFile);
}

}  // namespace platform_test

// The time a networked server would take to answer.
#pragma once

#include <cstdint>

namespace tcsim {

// Returns no sooner than `milliseconds` after the call, measured on the steady clock; at once
// for 0 or less.
void Wait(std::int32_t milliseconds);

}  // namespace tcsim

#include "tcsim/Wait.h"

#include <time.h>

#include <chrono>

namespace tcsim {

void Wait(std::int32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  // A signal or a coarse timer may wake the sleep early: sleep again for what is left.
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - now).count();
    timespec span{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
    nanosleep(&span, nullptr);
  }
}

}  // namespace tcsim

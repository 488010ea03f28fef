#include "tcsim/Wait.h"

#include <windows.h>

#include <chrono>

namespace tcsim {

void Wait(std::int32_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
  // Sleep may return up to a timer tick early: sleep again, rounded up, for what is left.
  for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
    Sleep(static_cast<DWORD>(left));
  }
}

}  // namespace tcsim

// How long a deletion is tried again, shared by both implementations of the file services
// (not part of the platform's interface).
#pragma once

#include <algorithm>

namespace platform {

// Another program (a scanner, an indexer) may hold a fresh file for a moment: tries again
// with a growing pause, for about two seconds in all. `attempt` returns the system's error
// code, 0 for success; `pause(ms)` waits. Returns the last error, or 0.
template <typename Attempt, typename Pause>
auto RetryWhileHeld(Attempt attempt, Pause pause) -> decltype(attempt()) {
  constexpr long kPatienceMs = 2000;
  long pauseMs = 10;
  for (long waitedMs = 0;; waitedMs += pauseMs, pauseMs = std::min(pauseMs * 2, 250L)) {
    const auto error = attempt();
    if (error == 0 || waitedMs >= kPatienceMs) return error;
    pause(pauseMs);
  }
}

}  // namespace platform

// The progress text of a run: file revisions done of the total, the rate and the time left,
// measured from the first position reported.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/ClockText.h"

class TProgressClock {
 public:
  using Clock = std::chrono::steady_clock;

  void Start(std::int32_t maximum) {
    maximum_ = maximum;
    started_ = false;
  }

  // "120 of 4567 file revisions, 35.2/s, 0:02:06 left"; the rate and time left once they can
  // be told.
  std::string Text(std::int32_t position, Clock::time_point now) {
    if (!started_) {
      started_ = true;
      startPosition_ = position;
      startTime_ = now;
    }
    const std::int64_t total = std::int64_t{maximum_} + 1;
    const std::int64_t done = std::int64_t{position};
    std::string text = std::to_string(done) + " of " + std::to_string(total) + " file revisions";
    const double seconds = std::chrono::duration<double>(now - startTime_).count();
    if (done > startPosition_ && seconds > 0.5) {
      const double rate = static_cast<double>(done - startPosition_) / seconds;
      const auto left = static_cast<std::int64_t>(static_cast<double>(total - done) / rate);
      char figures[32];
      std::snprintf(figures, sizeof figures, ", %.1f/s, ", rate);
      text += figures + ClockText(left) + " left";
    }
    return text;
  }

 private:
  std::int32_t maximum_ = 0;
  bool started_ = false;
  std::int32_t startPosition_ = 0;
  Clock::time_point startTime_;
};

// The running timers in real time: when each is due next, and how long the
// backend may wait for input before the first of them is due.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/backend/window_model.h"

namespace korvi::platform {

class TimerSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the desktop's running timers: a new one is first due one period
  // from `now`, a stopped one is forgotten.
  void follow(const std::vector<Timer>& timers, Clock::time_point now);
  // The first timer due at `now`, moved on by its period. A timer that fell
  // far behind (the installation step held the loop) is due once, not once
  // per missed period.
  std::optional<Timer> take_due(Clock::time_point now);
  // Milliseconds until the next timer is due; -1 when none runs.
  int wait_ms(Clock::time_point now) const;

 private:
  struct Entry {
    Timer timer;
    Clock::time_point due;
  };
  std::vector<Entry> entries_;
};

}  // namespace korvi::platform

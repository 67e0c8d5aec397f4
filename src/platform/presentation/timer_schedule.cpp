/*
 * Keeps a due time for each running timer and hands out due ones singly, earliest first. follow
 * matches the shared entries_ to the caller's list, take_due moves the earliest on and returns it,
 * and wait_ms tells how long that one still has.
 */
#include "platform/presentation/timer_schedule.h"

#include <algorithm>

namespace korvi::platform {
namespace {

bool same_timer(const Timer& a, const Timer& b) { return a.hwnd == b.hwnd && a.id == b.id; }

}  // namespace

void TimerSchedule::follow(const std::vector<Timer>& timers, Clock::time_point now) {
  std::erase_if(entries_, [&](const Entry& entry) {
    return std::none_of(timers.begin(), timers.end(),
                        [&](const Timer& t) { return same_timer(t, entry.timer); });
  });
  for (const Timer& timer : timers) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& entry) { return same_timer(entry.timer, timer); });
    const auto period = std::chrono::milliseconds(timer.periodMs);
    // A timer whose period is unchanged keeps its due time, so repeated calls do not postpone it.
    if (found == entries_.end()) {
      entries_.push_back({timer, now + period});
    } else if (found->timer.periodMs != timer.periodMs) {
      // WinStartTimer again on the same timer: a new period from now.
      *found = {timer, now + period};
    }
  }
}

std::optional<Timer> TimerSchedule::take_due(Clock::time_point now) {
  auto first = std::min_element(entries_.begin(), entries_.end(),
                                [](const Entry& a, const Entry& b) { return a.due < b.due; });
  if (first == entries_.end() || first->due > now) return std::nullopt;
  const auto period = std::chrono::milliseconds(first->timer.periodMs);
  // Stepping from the old due time keeps the rhythm: due at 100 with period 50, taken at 110,
  // gives 150. Taken at 210, 150 has passed, so the next is 260.
  first->due += period;
  if (first->due <= now) first->due = now + period;
  return first->timer;
}

int TimerSchedule::wait_ms(Clock::time_point now) const {
  if (entries_.empty()) return -1;
  auto first = std::min_element(entries_.begin(), entries_.end(),
                                [](const Entry& a, const Entry& b) { return a.due < b.due; });
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(first->due - now).count();
  // An overdue timer gives 0, since -1 means that none runs.
  return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace korvi::platform

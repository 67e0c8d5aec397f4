// Two presses on the same thing (a list line, an icon) within half a second
// are a double click. The press after a double click counts afresh, so a
// triple click is a double click and a single one, never two double clicks.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "platform/api/os2def.h"

namespace korvi::platform {

class DoubleClick {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto INTERVAL = std::chrono::milliseconds(500);

  // A press on item `item` of window `hwnd` at `now`: true when it ends a double click.
  bool press(HWND hwnd, std::size_t item, Clock::time_point now) {
    const bool twice = last_ && hwnd_ == hwnd && item_ == item && now - *last_ < INTERVAL;
    hwnd_ = hwnd;
    item_ = item;
    last_ = twice ? std::nullopt : std::optional(now);
    return twice;
  }

 private:
  HWND hwnd_ = NULLHANDLE;
  std::size_t item_ = 0;
  std::optional<Clock::time_point> last_;
};

}  // namespace korvi::platform

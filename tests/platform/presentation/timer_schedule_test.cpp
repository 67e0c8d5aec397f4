// Timers in real time: due after their period, once after a long hold-up,
// forgotten when stopped.
#include "platform/presentation/timer_schedule.h"

#include <gtest/gtest.h>

namespace korvi::platform::tui {
namespace {

using std::chrono::milliseconds;

TEST(TimerSchedule, DueAfterEachPeriodAndOnceAfterAHoldUp) {
  TimerSchedule schedule;
  const auto start = TimerSchedule::Clock::now();
  const std::vector<Timer> timers = {{5, 32765, 500}};
  schedule.follow(timers, start);
  EXPECT_FALSE(schedule.take_due(start + milliseconds(499)));
  EXPECT_EQ(schedule.wait_ms(start + milliseconds(100)), 400);
  auto due = schedule.take_due(start + milliseconds(500));
  ASSERT_TRUE(due);
  EXPECT_EQ(due->id, 32765u);
  EXPECT_EQ(due->hwnd, 5u);
  // Held up for ten periods (an installation): due once, then a period later.
  EXPECT_TRUE(schedule.take_due(start + milliseconds(6000)));
  EXPECT_FALSE(schedule.take_due(start + milliseconds(6000)));
  EXPECT_TRUE(schedule.take_due(start + milliseconds(6500)));
}

TEST(TimerSchedule, StoppedTimersAreForgotten) {
  TimerSchedule schedule;
  const auto start = TimerSchedule::Clock::now();
  schedule.follow({{5, 1, 100}, {6, 2, 300}}, start);
  schedule.follow({{6, 2, 300}}, start + milliseconds(50));
  EXPECT_FALSE(schedule.take_due(start + milliseconds(200)));
  EXPECT_TRUE(schedule.take_due(start + milliseconds(300)));
  schedule.follow({}, start + milliseconds(400));
  EXPECT_EQ(schedule.wait_ms(start), -1);
}

}  // namespace
}  // namespace korvi::platform::tui

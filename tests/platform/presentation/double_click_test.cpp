// Two presses on the same thing within half a second, and only those, are a
// double click; a triple click holds one.
#include <gtest/gtest.h>

#include "platform/presentation/double_click.h"

namespace korvi::platform {
namespace {

using namespace std::chrono_literals;

TEST(DoubleClick, OnlyTwoQuickPressesOnTheSameItem) {
  struct Second {
    const char* name;
    HWND hwnd;
    std::size_t item;
    DoubleClick::Clock::duration after;
    bool twice;
  };
  const Second cases[] = {
      {"the same line at once", 5, 1, 100ms, true},
      {"another line", 5, 2, 100ms, false},
      {"another window's line", 6, 1, 100ms, false},
      {"too late", 5, 1, 500ms, false},
  };
  const auto start = DoubleClick::Clock::now();
  for (const Second& c : cases) {
    SCOPED_TRACE(c.name);
    DoubleClick clicks;
    EXPECT_FALSE(clicks.press(5, 1, start));
    EXPECT_EQ(clicks.press(c.hwnd, c.item, start + c.after), c.twice);
  }
  DoubleClick clicks;
  clicks.press(5, 1, start);
  EXPECT_TRUE(clicks.press(5, 1, start + 100ms));
  EXPECT_FALSE(clicks.press(5, 1, start + 200ms)) << "a third press counts afresh";
  EXPECT_TRUE(clicks.press(5, 1, start + 300ms));
}

}  // namespace
}  // namespace korvi::platform

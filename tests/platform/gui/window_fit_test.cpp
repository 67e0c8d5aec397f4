// The window on the display: the emulated screen's default and the scale,
// never past the display's edges.
#include <gtest/gtest.h>

#include "platform/gui/window_fit.h"

namespace korvi::platform::gui {
namespace {

TEST(WindowFit, TheWindowNeverRunsPastTheDisplay) {
  struct Case {
    const char* name;
    // Empty means that no screen was asked for. A screen asked for comes back unchanged even where
    // it does not fit: 1024 by 768 on an 800 by 600 display keeps its size, and only the scale
    // drops from 2 to 1.
    std::optional<Size> screen;
    // 0 asks for no scale, so the largest that fits is expected: 2560 by 1600 holds 2048 by 1536
    // but not 3072 by 2304, which gives 2. With the display unknown there is nothing to fit, and 0
    // becomes 1 while 3 stays 3.
    int scale;
    std::optional<Size> display;
    Size fitScreen;
    int fitScale;
  };
  const Case cases[] = {
      {"a large display: the largest usual screen, twice", {}, 0, Size{2560, 1600}, {1024, 768}, 2},
      {"1280x1024: 1024x768 once", {}, 0, Size{1280, 1024}, {1024, 768}, 1},
      {"KORVI_SCALE=2 where it does not fit: once", {}, 2, Size{1280, 1024}, {1024, 768}, 1},
      {"KORVI_SCALE=3 where two fit: twice", {}, 3, Size{2560, 1600}, {1024, 768}, 2},
      {"800x600: 800x600", {}, 0, Size{800, 600}, {800, 600}, 1},
      {"1024x700: 800x600", {}, 0, Size{1024, 700}, {800, 600}, 1},
      {"smaller than the smallest: 640x480", {}, 0, Size{600, 400}, {640, 480}, 1},
      {"KORVI_SCREEN is kept, the scale fits it",
       Size{1024, 768},
       2,
       Size{800, 600},
       {1024, 768},
       1},
      {"the display unknown: as before", {}, 0, {}, {1024, 768}, 1},
      {"the display unknown: the scale asked", {}, 3, {}, {1024, 768}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowFit fit = fit_window(c.screen, c.scale, c.display);
    EXPECT_EQ(fit.screen.cx, c.fitScreen.cx);
    EXPECT_EQ(fit.screen.cy, c.fitScreen.cy);
    EXPECT_EQ(fit.scale, c.fitScale);
  }
}

}  // namespace
}  // namespace korvi::platform::gui

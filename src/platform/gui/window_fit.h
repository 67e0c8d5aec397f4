// The emulated screen and the scale of the window that shows it, on a
// display of a given size: the window never runs past the display's edges.
#pragma once

#include <optional>

#include "platform/backend/window_model.h"

namespace korvi::platform::gui {

struct WindowFit {
  Size screen;
  int scale = 1;
};

// `askedScreen`: KORVI_SCREEN, when set; else the largest of the platform's
// usual screens (640x480, 800x600, 1024x768) that the display holds at scale
// 1 (640x480 when none does, 1024x768 when the display's size is unknown).
// `askedScale`: KORVI_SCALE (0 when unset: 2 where the display has room for
// it, else 1), never more than the display holds, never less than 1.
WindowFit fit_window(std::optional<Size> askedScreen, int askedScale, std::optional<Size> display);

}  // namespace korvi::platform::gui

/*
 * Settles the screen first and the scale second: lowering the scale never brings back the choice
 * of screen.
 */
#include "platform/gui/window_fit.h"

#include <algorithm>

namespace korvi::platform::gui {
namespace {

constexpr Size USUAL_SCREENS[] = {{1024, 768}, {800, 600}, {640, 480}};  // largest first
constexpr int AUTOMATIC_SCALE = 2;

bool holds(const Size& display, const Size& screen, int scale) {
  return screen.cx * scale <= display.cx && screen.cy * scale <= display.cy;
}

}  // namespace

WindowFit fit_window(std::optional<Size> askedScreen, int askedScale, std::optional<Size> display) {
  WindowFit fit;
  if (askedScreen) {
    fit.screen = *askedScreen;
  } else {
    fit.screen = USUAL_SCREENS[0];
    if (display) {
      fit.screen = USUAL_SCREENS[std::size(USUAL_SCREENS) - 1];
      for (const Size& usual : USUAL_SCREENS)
        if (holds(*display, usual, 1)) {
          fit.screen = usual;
          break;
        }
    }
  }
  fit.scale = askedScale > 0 ? askedScale : AUTOMATIC_SCALE;
  // Example: on a 1920x1080 display with nothing asked, the screen is 1024x768; scale 2 would need
  // 2048 pixels across, so the loop steps down to 1. With no display size, an asked scale is kept
  // as it is.
  if (display)
    while (fit.scale > 1 && !holds(*display, fit.screen, fit.scale)) --fit.scale;
  else if (askedScale == 0)
    fit.scale = 1;
  return fit;
}

}  // namespace korvi::platform::gui

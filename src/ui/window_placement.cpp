#include "ui/window_placement.h"

#include "platform/api/pmwin.h"

namespace korvi {
namespace {

// Which edge of a window larger than the screen stays on it.
enum class KeptEdge { Low, High };

// The offset that centres `window` in `screen`. A window larger than the
// screen is not centred: it keeps its left edge at the screen's left and its
// top edge at the screen's top, so that the title bar and the system menu
// stay reachable (y grows upwards, so the top is at screen - window).
LONG centred_offset(LONG screen, LONG window, KeptEdge kept) {
  const LONG difference = screen - window;
  if (difference >= 0) return difference / 2;
  return kept == KeptEdge::High ? difference : 0;
}

}  // namespace

void centre_on_screen(HWND window) {
  const LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  RECTL rect{};
  WinQueryWindowRect(window, &rect);
  const LONG x = centred_offset(screenWidth, rect.xRight - rect.xLeft, KeptEdge::Low);
  const LONG y = centred_offset(screenHeight, rect.yTop - rect.yBottom, KeptEdge::High);
  WinSetWindowPos(window, HWND_TOP, x, y, 0, 0, SWP_MOVE | SWP_ACTIVATE);
}

}  // namespace korvi

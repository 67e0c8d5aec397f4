// Window positions, sizes and the system values of the screen and frame.
#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"

using namespace korvi::platform;

namespace {

// The rectangle of a dialog (screen pixels) or a control (window pixels).
const Rect* window_rect(HWND hwnd) {
  if (Dialog* dialog = find_dialog(hwnd)) return &dialog->frame;
  ControlRef ref = find_control(hwnd);
  return ref.control != nullptr ? &ref.control->rect : nullptr;
}

}  // namespace

BOOL WinQueryWindowPos(HWND hwnd, SWP* swp) {
  const Rect* rect = window_rect(hwnd);
  if (rect == nullptr || swp == nullptr) return FALSE;
  *swp = SWP{};
  Dialog* dialog = find_dialog(hwnd);
  swp->fl = dialog != nullptr && dialog->minimized ? SWP_MINIMIZE : 0;
  swp->x = rect->x;
  swp->y = rect->y;
  swp->cx = rect->cx;
  swp->cy = rect->cy;
  swp->hwndInsertBehind = HWND_TOP;
  swp->hwnd = hwnd;
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect) {
  const Rect* found = window_rect(hwnd);
  if (found == nullptr || rect == nullptr) return FALSE;
  *rect = RECTL{0, 0, found->cx, found->cy};
  return TRUE;
}

// Move and size act on the window; z-order and activation need nothing, as
// the waiting dialog is always on top; minimize and restore go through the
// frame's WM_MINMAXFRAME.
BOOL WinSetWindowPos(HWND hwnd, HWND /*insertBehind*/, LONG x, LONG y, LONG cx, LONG cy,
                     ULONG flags) {
  Dialog* dialog = find_dialog(hwnd);
  ControlRef ref = find_control(hwnd);
  Rect* rect = dialog != nullptr        ? &dialog->frame
               : ref.control != nullptr ? &ref.control->rect
                                        : nullptr;
  if (rect == nullptr) return FALSE;
  if ((flags & SWP_MOVE) != 0) {
    rect->x = x;
    rect->y = y;
  }
  if ((flags & SWP_SIZE) != 0) {
    rect->cx = cx;
    rect->cy = cy;
  }
  if (dialog != nullptr && (flags & SWP_MINIMIZE) != 0) set_minimized(*dialog, true);
  if (dialog != nullptr && (flags & SWP_RESTORE) != 0) set_minimized(*dialog, false);
  desktop_changed();
  return TRUE;
}

LONG WinQuerySysValue(HWND /*desktop*/, LONG index) {
  switch (index) {
    case SV_CXSCREEN: return current_backend().screen_size().cx;
    case SV_CYSCREEN: return current_backend().screen_size().cy;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER: return SIZE_BORDER;
    case SV_CYTITLEBAR: return TITLE_BAR_HEIGHT;
    default: return 0;
  }
}

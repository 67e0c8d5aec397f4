// The wizard's own painting: the outer border, the sunken panel below the
// title bar and the groove above the buttons, with the frame metrics and the
// `minimized` flag that switches the own painting off while the dialog is
// minimized.
#pragma once

#include "core/process_records.h"
#include "platform/api/os2def.h"

namespace korvi {

// Border width and height, title-bar height and the two panel corners
// (corner 0 lower left, corner 1 upper right), set once by
// compute_frame_metrics; the dialog's size never changes afterwards.
inline constexpr int PANEL_CORNERS = 2;
struct FrameMetrics {
  LONG borderWidth = 0;
  LONG borderHeight = 0;
  LONG titleBarHeight = 0;
  POINTL panelCorner[PANEL_CORNERS] = {};
};

// What the frame's painting keeps between messages of one dialog.
struct FrameState {
  // True while the dialog is minimized: WM_PAINT then goes to the default
  // processing.
  bool minimized = false;
};

// WinQueryWindowPos of the wizard dialog: its width and height size every
// drawing, so it is queried again before each frame and each bar painting.
SWP query_dialog_placement(HWND wizard);
// Border width and height, title-bar height and the two panel corners, from
// the system values and `placement`; once, in the wizard's initialisation.
void compute_frame_metrics(const SWP& placement);
// Border, panel and groove through `ps` (the caller's) on a dialog at
// `placement`, between panel corners `first` and `second` (0 or 1), the
// panel filled with `panelColour`.
void paint_frame(HPS ps, const SWP& placement, int first, int second, LONG panelColour);

// The wizard's WM_PAINT and WM_MINMAXFRAME handling.
MRESULT paint_wizard(HWND wizard, ULONG msg, MPARAM mp1, MPARAM mp2, const FrameState& frame);
MRESULT track_minimized(MPARAM mp1, FrameState& frame);

}  // namespace korvi

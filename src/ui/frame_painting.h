// The wizard's own painting: the outer border, the sunken panel below the
// title bar and the groove above the buttons, with the frame metrics, the
// dialog's last queried placement and the `minimized` flag that switches the
// own painting off while the dialog is minimized.
#pragma once

#include "platform/os2def.h"

namespace korvi {

// WinQueryWindowPos of the wizard dialog into dialogPlacement.
void query_dialog_placement(HWND wizard);
// Border width and height, title-bar height and the two panel corners, from
// the system values and dialogPlacement; once, in the wizard's initialisation.
void compute_frame_metrics();
// Border, panel and groove through `ps` (the caller's), between panel corners
// `first` and `second`, the panel filled with `panelColour`.
void paint_frame(HPS ps, int first, int second, LONG panelColour);

// The wizard's WM_PAINT and WM_MINMAXFRAME handling.
MRESULT paint_wizard(HWND wizard, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT track_minimized(MPARAM mp1);

}  // namespace korvi

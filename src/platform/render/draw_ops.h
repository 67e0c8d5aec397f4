// A dialog's own drawing calls in its window pixels:
// - a box (GpiBox) covers both corners, filled or as a one-pixel outline;
// - a line (GpiLine) covers both end points;
// - a border (WinDrawBorder) lies inside its rectangle, which leaves out its
//   right column and top row; its vertical sides are cx pixels thick, its
//   horizontal ones cy. Sunken (DB_DEPRESSED): the foreground at the top and
//   left, the background at the bottom and right; raised (DB_RAISED) the other
//   way round; otherwise all in the foreground. Where two sides meet, the
//   corner is split on the diagonal. The inside is left as it was.
#pragma once

#include "platform/backend/window_model.h"
#include "platform/render/framebuffer.h"

namespace korvi::platform::render {

void paint_draw_op(const DrawOp& op, WindowSurface& surface);

}  // namespace korvi::platform::render

// Rasterises a dialog's own drawing (boxes, lines and borders in window
// pixels, origin at the lower left) into terminal cells of CELL_WIDTH by
// CELL_HEIGHT pixels, row 0 at the top of the window.
//
// The picture is kept as true as cells allow:
// - horizontally to the pixel: a box edge inside a cell becomes a left block
//   of 1 to 8 eighths (U+258F..U+2588), so a progress bar grows in eighths;
// - vertically a filled box takes the rows it covers at least half (at least
//   the row of its middle), a thin line takes a line glyph placed high, in
//   the middle or low in its cell (U+2594, U+2500, U+2581);
// - a border becomes a box-drawing outline: sunken (DB_DEPRESSED) with the
//   foreground at the top and left and the background at the bottom and
//   right, raised the other way round, standard all in the foreground.
#pragma once

#include "platform/api/os2def.h"
#include "platform/tui/cell_canvas.h"
#include "platform/backend/window_model.h"

namespace korvi::platform::tui {

// The row and column of window pixel (x, y) in a window `windowHeight` high.
int cell_row(LONG y, LONG windowHeight);
int cell_column(LONG x);

void rasterise(const DrawOp& op, LONG windowHeight, CellCanvas& canvas);

}  // namespace korvi::platform::tui

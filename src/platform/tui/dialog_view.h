// Composes the whole terminal screen from the window services' desktop:
// every dialog of the modal stack at its place (bottom first), its own
// drawing rasterised under its controls, the frame (title bar with caption,
// system-menu marker and minimize button, dialog border), the controls, and
// an open system menu or drop-down list on top.
//
// One cell is CELL_WIDTH by CELL_HEIGHT pixels (4 by 8 dialog units). A
// one-line control (push button, entry field, closed drop-down, one-line
// static) takes the row of its middle; taller ones the rows and columns
// that they cover at least half.
#pragma once

#include <string>
#include <string_view>

#include "platform/backend/window_model.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/view_state.h"
#include "platform/tui/cell_canvas.h"
#include "platform/tui/cell_metrics.h"

namespace korvi::platform::tui {

// Fills `layout` and answers the screen. A dialog larger than the terminal
// gives a screen that asks to enlarge the terminal (layout.tooSmall).
CellCanvas compose_screen(const Desktop& desktop, ViewState& view, const CellMetrics& metrics,
                          int columns, int rows, ScreenLayout& layout);

// A control's cells inside its dialog (row 0 at the dialog's top).
ScreenRect control_cells(const Control& control, LONG windowHeight);
// Lines of `text` as a static shows them in `width` cells: broken at line
// feeds, and with `wordBreak` also wrapped at blanks (a word longer than the
// width is cut).
std::vector<std::u32string> static_lines(std::u32string_view text, int width, bool wordBreak);

}  // namespace korvi::platform::tui

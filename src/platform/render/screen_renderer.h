// Paints the whole emulated screen from the window services' desktop: the
// desktop behind, every dialog of the modal stack at its place (bottom
// first), each with its own drawing, its frame (dialog border, title bar with
// system-menu and minimize buttons) and its controls, minimized dialogs as
// icons on the desktop, and an open menu or drop-down list on top.
//
// A dialog's window pixel (x, y), origin at its lower left, is screen pixel
// (frame.x + x, screenHeight - 1 - (frame.y + y)) with rows from the top.
// Controls are laid out in rows from the window's top (layout rectangles
// below); the dialog's own drawing (boxes, lines, borders) is painted first,
// in the order it was made since its last repaint, so a shorter bar drawn
// over a longer one leaves the longer one showing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/window_model.h"
#include "platform/render/framebuffer.h"
#include "platform/presentation/metrics.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform::render {

inline constexpr int SCROLL_BAR_SIZE = 16;
inline constexpr int MENU_ITEM_HEIGHT = 16;
inline constexpr int ICON_PIXELS = 32;

// A control's rectangle in its window, rows from the window's top.
ScreenRect control_rect(const Control& control, LONG windowHeight);

// The parts of a list box, in the same coordinates as its control_rect. It
// scrolls sideways until the end of its widest line, margins included, meets
// the right of the text area; not at all when every line fits.
ListParts list_parts(const Control& control, const ScreenRect& rect, const ListScroll& scroll);
int list_item_height();

// The closed drop-down list's field (the top of a combination box's rectangle).
ScreenRect combo_field(const ScreenRect& rect);

// Paints the screen (the framebuffer's size is the screen's) and says where
// things stand.
ScreenLayout render_screen(const Desktop& desktop, ViewState& view, Framebuffer& screen);

// The window's units: pixels, measured with the dialog font.
class PixelMetrics final : public Metrics {
 public:
  PixelMetrics();
  ListParts list_parts(const Control& list, const ScreenRect& rect,
                       const ListScroll& scroll) const override;
  std::size_t caret_at(const Control& field, int pen) const override;
};

}  // namespace korvi::platform::render

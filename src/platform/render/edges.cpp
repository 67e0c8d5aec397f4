/*
 * Paints everything as one-pixel rows, columns and single pixels through a WindowSurface's
 * top-down calls, which clip to the window, so a rectangle may reach past it. No state is kept
 * between calls, and later pixels simply cover earlier ones; draw_arrow_button relies on that,
 * laying the face, the edge and the arrow in this order. Rectangles are half-open, so the last
 * column is right() - 1 and the last row bottom() - 1.
 */
#include "platform/render/edges.h"

namespace korvi::platform::render {
namespace {

constexpr int ARROW_HALF_WIDTH = 3;  // a 7-pixel base, 4 pixels tall

}  // namespace

// Once `by` reaches half the width or height the result is empty or negative in size, which
// draw_edge takes as its sign to stop.
ScreenRect inset(const ScreenRect& rect, int by) {
  return {rect.x + by, rect.y + by, rect.width - 2 * by, rect.height - 2 * by};
}

void draw_edge(WindowSurface& surface, const ScreenRect& rect, Relief relief, int thickness) {
  const Rgb upper = relief == Relief::Raised ? scheme::BUTTON_LIGHT : scheme::BUTTON_DARK;
  const Rgb lower = relief == Relief::Raised ? scheme::BUTTON_DARK : scheme::BUTTON_LIGHT;
  for (int i = 0; i < thickness; ++i) {
    const ScreenRect r = inset(rect, i);
    if (r.width <= 0 || r.height <= 0) return;
    surface.fill_top_down({r.x, r.y, r.width, 1}, upper);
    surface.fill_top_down({r.x, r.y, 1, r.height}, upper);
    // The lower sides start one pixel in, so the top right and bottom left corners keep the upper
    // colour.
    surface.fill_top_down({r.x + 1, r.bottom() - 1, r.width - 1, 1}, lower);
    surface.fill_top_down({r.right() - 1, r.y + 1, 1, r.height - 1}, lower);
  }
}

void draw_outline(WindowSurface& surface, const ScreenRect& rect, Rgb colour) {
  surface.fill_top_down({rect.x, rect.y, rect.width, 1}, colour);
  surface.fill_top_down({rect.x, rect.bottom() - 1, rect.width, 1}, colour);
  surface.fill_top_down({rect.x, rect.y, 1, rect.height}, colour);
  surface.fill_top_down({rect.right() - 1, rect.y, 1, rect.height}, colour);
}

void draw_dotted_outline(WindowSurface& surface, const ScreenRect& rect, Rgb colour) {
  // Parity counts from the rectangle's own corner, so the dots move with it. With a width of 4
  // this loop sets columns 0 and 2, and the loop below still sets column 3.
  for (int x = rect.x; x < rect.right(); ++x)
    if ((x - rect.x) % 2 == 0) {
      surface.set_top_down(x, rect.y, colour);
      surface.set_top_down(x, rect.bottom() - 1, colour);
    }
  for (int y = rect.y; y < rect.bottom(); ++y)
    if ((y - rect.y) % 2 == 0) {
      surface.set_top_down(rect.x, y, colour);
      surface.set_top_down(rect.right() - 1, y, colour);
    }
}

void draw_arrow(WindowSurface& surface, const ScreenRect& rect, Direction direction, Rgb colour) {
  // In a 16 by 16 rectangle at (0, 0) the centre is (8, 8): an Up arrow has its point at (8, 6)
  // and its base in row 9, columns 5 to 11.
  const int cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  for (int step = 0; step <= ARROW_HALF_WIDTH; ++step) {
    // Row `step` of the triangle, counted from its point.
    const int from = -step, to = step;
    for (int along = from; along <= to; ++along) {
      switch (direction) {
        case Direction::Up: surface.set_top_down(cx + along, cy - 2 + step, colour); break;
        case Direction::Down: surface.set_top_down(cx + along, cy + 1 - step, colour); break;
        case Direction::Left: surface.set_top_down(cx - 2 + step, cy + along, colour); break;
        case Direction::Right: surface.set_top_down(cx + 1 - step, cy + along, colour); break;
      }
    }
  }
}

void draw_arrow_button(WindowSurface& surface, const ScreenRect& rect, Direction direction,
                       bool enabled) {
  surface.fill_top_down(rect, scheme::BUTTON_FACE);
  draw_edge(surface, rect, Relief::Raised, 1);
  draw_arrow(surface, rect, direction, enabled ? scheme::WINDOW_TEXT : scheme::DISABLED_TEXT);
}

}  // namespace korvi::platform::render

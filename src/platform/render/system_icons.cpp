/*
 * Draws the message-box icons pixel by pixel, without bitmaps: a shape first, then the mark on top
 * of it, since later pixels replace earlier ones. draw_system_icon picks the shape and the mark,
 * and all positions are offsets from the picture's top left corner.
 */
#include "platform/render/system_icons.h"

#include <cstdlib>

#include "platform/api/pmwin.h"
#include "platform/render/text_painter.h"

namespace korvi::platform::render {
namespace {

constexpr int SIZE = 32;
constexpr int CENTRE = SIZE / 2;
constexpr int DISC_RADIUS = 14;
constexpr int CROSS_ARM = 7;
constexpr Rgb RED = 0xff0000;
constexpr Rgb YELLOW = 0xffff00;
constexpr Rgb BLUE = 0x0000ff;
constexpr Rgb WHITE = 0xffffff;
constexpr Rgb BLACK = 0x000000;

void draw_disc(WindowSurface& surface, int x, int y, Rgb colour) {
  for (int r = 0; r < SIZE; ++r)
    for (int c = 0; c < SIZE; ++c) {
      // The middle of 32 pixels lies between 15 and 16, so distances are doubled to stay whole:
      // column 15 gives -1 and column 16 gives 1. The radius doubles too, making outer 4 * 14 * 14
      // = 784, and pixels beyond 784 - 112 = 672 form a black rim about one pixel wide.
      const int dx = 2 * c + 1 - SIZE, dy = 2 * r + 1 - SIZE;  // doubled, from the middle
      const int distance = dx * dx + dy * dy, outer = 4 * DISC_RADIUS * DISC_RADIUS;
      if (distance <= outer)
        surface.set_top_down(x + c, y + r, distance > outer - 8 * DISC_RADIUS ? BLACK : colour);
    }
}

void draw_triangle(WindowSurface& surface, int x, int y) {
  constexpr int TOP = 2, BASE = SIZE - 3;
  for (int r = TOP; r <= BASE; ++r) {
    // The half width grows by one every two rows: row 2 spans columns 15 and 16, the base row 29
    // has half 14 and spans 2 to 29.
    const int half = (r - TOP) / 2 + 1;
    for (int c = CENTRE - half; c < CENTRE + half; ++c) {
      const bool edge = c == CENTRE - half || c == CENTRE + half - 1 || r == BASE;
      surface.set_top_down(x + c, y + r, edge ? BLACK : YELLOW);
    }
  }
}

// One bold character, drawn twice side by side to make it heavier, in the
// middle of the picture and `drop` pixels below it.
void draw_mark(WindowSurface& surface, int x, int y, char mark, Rgb colour, int drop) {
  const FontFace& face = dialog_font(Weight::Bold);
  const char text[] = {mark, '\0'};
  const int width = text_width(text, face);
  const int left = x + CENTRE - width / 2, top = y + CENTRE - line_height(face) / 2 + drop;
  const ScreenRect clip{x, y, SIZE, SIZE};
  draw_text(surface, left, top, text, face, colour, clip);
  draw_text(surface, left + 1, top, text, face, colour, clip);
}

}  // namespace

SystemIcon system_icon_of_pointer(USHORT pointer) {
  switch (pointer) {
    case SPTR_ICONWARNING: return SystemIcon::Warning;
    case SPTR_ICONERROR: return SystemIcon::Critical;
    default: return SystemIcon::Information;
  }
}

void draw_system_icon(WindowSurface& surface, SystemIcon icon, int x, int y) {
  switch (icon) {
    case SystemIcon::Critical:
      draw_disc(surface, x, y, RED);
      for (int i = -CROSS_ARM; i <= CROSS_ARM; ++i)
        for (int t = 0; t < 2; ++t) {
          surface.set_top_down(x + CENTRE + i - t, y + CENTRE + i, WHITE);
          // The first stroke mirrored top to bottom: row 16 + i becomes 31 - (16 + i) = 16 - i -
          // 1.
          surface.set_top_down(x + CENTRE + i - t, y + CENTRE - i - 1, WHITE);
        }
      return;
    case SystemIcon::Warning:
      draw_triangle(surface, x, y);
      draw_mark(surface, x, y, '!', BLACK, 4);
      return;
    case SystemIcon::Information:
      draw_disc(surface, x, y, BLUE);
      draw_mark(surface, x, y, 'i', WHITE, 0);
      return;
    case SystemIcon::Question:
      draw_disc(surface, x, y, BLUE);
      draw_mark(surface, x, y, '?', WHITE, 0);
      return;
  }
}

}  // namespace korvi::platform::render

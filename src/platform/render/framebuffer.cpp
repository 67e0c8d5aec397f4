/*
 * Clips and translates pixel writes on their way to one row-by-row array. A WindowSurface first
 * cuts a write to its window, then shifts it to screen coordinates, and the Framebuffer cuts it
 * again to the screen, so a window may hang partly off the screen.
 */
#include "platform/render/framebuffer.h"

#include <algorithm>

namespace korvi::platform::render {

Framebuffer::Framebuffer(int width, int height, Rgb fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void Framebuffer::fill(const ScreenRect& rect, Rgb colour) {
  const int x0 = std::max(rect.x, 0), x1 = std::min(rect.right(), width_);
  const int y0 = std::max(rect.y, 0), y1 = std::min(rect.bottom(), height_);
  for (int y = y0; y < y1; ++y)
    std::fill(pixels_.begin() + static_cast<long>(index(x0, y)),
              pixels_.begin() + static_cast<long>(index(x0, y)) + std::max(x1 - x0, 0), colour);
}

void WindowSurface::set(long x, long y, Rgb colour) {
  if (x < 0 || y < 0 || x >= place_.width || y >= place_.height) return;
  // Flips y: in a window 100 pixels high, y = 0 lands 99 rows below the window's top.
  screen_.set(place_.x + static_cast<int>(x), place_.y + place_.height - 1 - static_cast<int>(y),
              colour);
}

// Unlike set, this clips nothing: the pixel has to lie on the screen, or the index is wrong.
Rgb WindowSurface::at(long x, long y) const {
  return screen_.at(place_.x + static_cast<int>(x),
                    place_.y + place_.height - 1 - static_cast<int>(y));
}

void WindowSurface::set_top_down(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= place_.width || y >= place_.height) return;
  screen_.set(place_.x + x, place_.y + y, colour);
}

void WindowSurface::fill_top_down(const ScreenRect& rect, Rgb colour) {
  const int x0 = std::max(rect.x, 0), x1 = std::min(rect.right(), place_.width);
  const int y0 = std::max(rect.y, 0), y1 = std::min(rect.bottom(), place_.height);
  if (x0 >= x1 || y0 >= y1) return;
  screen_.fill(ScreenRect{place_.x + x0, place_.y + y0, x1 - x0, y1 - y0}, colour);
}

}  // namespace korvi::platform::render

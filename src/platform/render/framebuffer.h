// An RGB picture of the emulated screen, rows from the top, and a window's
// view of it in the platform's window pixels (origin at the window's lower
// left, y growing upwards), clipped to the window and to the screen.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/presentation/screen_layout.h"
#include "platform/render/colours.h"

namespace korvi::platform::render {

class Framebuffer {
 public:
  Framebuffer(int width, int height, Rgb fill = 0);
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[index(x, y)] = colour;
  }
  void fill(const ScreenRect& rect, Rgb colour);
  const std::vector<Rgb>& pixels() const { return pixels_; }
  bool operator==(const Framebuffer& other) const = default;

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

// Screen pixels seen through a window standing at `place` (rows from the top).
class WindowSurface {
 public:
  WindowSurface(Framebuffer& screen, const ScreenRect& place) : screen_(screen), place_(place) {}
  int width() const { return place_.width; }
  int height() const { return place_.height; }
  const ScreenRect& place() const { return place_; }
  // Window pixel (x, y), origin at the lower left.
  void set(long x, long y, Rgb colour);
  Rgb at(long x, long y) const;
  // Rows from the window's top, as text and controls are laid out.
  void set_top_down(int x, int y, Rgb colour);
  void fill_top_down(const ScreenRect& rect, Rgb colour);
  Framebuffer& screen() { return screen_; }

 private:
  Framebuffer& screen_;
  ScreenRect place_;
};

}  // namespace korvi::platform::render

#include "platform/render/draw_ops.h"

#include <algorithm>
#include <cstdlib>

#include "platform/api/pmgpi.h"

namespace korvi::platform::render {
namespace {

void paint_box(const DrawOp& op, WindowSurface& surface) {
  const Rgb colour = colour_value(op.colour);
  const LONG left = std::min(op.x1, op.x2), right = std::max(op.x1, op.x2);
  const LONG bottom = std::min(op.y1, op.y2), top = std::max(op.y1, op.y2);
  for (LONG y = bottom; y <= top; ++y)
    for (LONG x = left; x <= right; ++x)
      if (op.fill || y == bottom || y == top || x == left || x == right) surface.set(x, y, colour);
}

void paint_line(const DrawOp& op, WindowSurface& surface) {
  const Rgb colour = colour_value(op.colour);
  LONG x = op.x1, y = op.y1;
  const LONG dx = std::abs(op.x2 - op.x1), dy = -std::abs(op.y2 - op.y1);
  const LONG sx = op.x1 < op.x2 ? 1 : -1, sy = op.y1 < op.y2 ? 1 : -1;
  LONG error = dx + dy;
  for (;;) {
    surface.set(x, y, colour);
    if (x == op.x2 && y == op.y2) return;
    const LONG twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// How far pixel `from` lies into a side `thickness` thick, in thicknesses;
// past the side (or for a side of no thickness) more than 1.
double depth(LONG from, LONG thickness) {
  return thickness > 0 ? (static_cast<double>(from) + 0.5) / static_cast<double>(thickness) : 2.0;
}

void paint_border(const DrawOp& op, WindowSurface& surface) {
  const Rgb foreground = colour_value(op.colour);
  const Rgb background = colour_value(op.background);
  // The colour of the top and left sides, and of the bottom and right ones.
  Rgb upper = foreground, lower = foreground;
  if (op.flags & DB_DEPRESSED)
    lower = background;
  else if (op.flags & DB_RAISED)
    upper = background;
  const LONG left = std::min(op.x1, op.x2),
             right = std::max(op.x1, op.x2);  // right column left out
  const LONG bottom = std::min(op.y1, op.y2), top = std::max(op.y1, op.y2);  // top row left out
  for (LONG y = bottom; y < top; ++y)
    for (LONG x = left; x < right; ++x) {
      const double upperDepth = std::min(depth(top - 1 - y, op.cy), depth(x - left, op.cx));
      const double lowerDepth = std::min(depth(y - bottom, op.cy), depth(right - 1 - x, op.cx));
      if (upperDepth > 1.0 && lowerDepth > 1.0) continue;
      // The nearer side wins, so the corners are split on the diagonal.
      surface.set(x, y, upperDepth <= lowerDepth ? upper : lower);
    }
}

}  // namespace

void paint_draw_op(const DrawOp& op, WindowSurface& surface) {
  switch (op.kind) {
    case DrawKind::Box: return paint_box(op, surface);
    case DrawKind::Line: return paint_line(op, surface);
    case DrawKind::Border: return paint_border(op, surface);
  }
}

}  // namespace korvi::platform::render

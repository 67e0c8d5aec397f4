#include "platform/tui/drawing_raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/api/pmgpi.h"

namespace korvi::platform::tui {
namespace {

constexpr int EIGHTHS = 8;
// Far beyond any terminal, small enough that no difference overflows.
constexpr LONG COORDINATE_LIMIT = 1 << 16;
constexpr int HALF_CELL_COLUMNS = CELL_WIDTH / 2;
// A line this close to a cell's top or bottom edge is drawn at that edge.
constexpr int EDGE_ROWS = 3;
constexpr int EDGE_COLUMNS = 2;

// LEFT_BLOCKS[k]: the left k eighths of a cell (k = 1..8).
constexpr std::array<char32_t, EIGHTHS + 1> LEFT_BLOCKS = {
    U' ', U'\u258F', U'\u258E', U'\u258D', U'\u258C', U'\u258B', U'\u258A', U'\u2589', U'\u2588'};
constexpr char32_t FULL_BLOCK = U'\u2588';
constexpr char32_t RIGHT_HALF = U'\u2590';
constexpr char32_t RIGHT_EIGHTH = U'\u2595';
constexpr char32_t UPPER_EIGHTH = U'\u2594';
constexpr char32_t LOWER_EIGHTH = U'\u2581';
constexpr char32_t HORIZONTAL = U'\u2500';
constexpr char32_t VERTICAL = U'\u2502';
constexpr char32_t TOP_LEFT = U'\u250C';
constexpr char32_t TOP_RIGHT = U'\u2510';
constexpr char32_t BOTTOM_LEFT = U'\u2514';
constexpr char32_t BOTTOM_RIGHT = U'\u2518';
constexpr char32_t RISING = U'\u2571';
constexpr char32_t FALLING = U'\u2572';

LONG floor_div(LONG a, LONG b) {
  LONG q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Pixel rows (window y) that cell row `row` covers: [low, high].
LONG row_low(int row, LONG windowHeight) { return windowHeight - CELL_HEIGHT * (row + 1); }
LONG row_high(int row, LONG windowHeight) { return windowHeight - 1 - CELL_HEIGHT * row; }

LONG overlap(LONG a1, LONG a2, LONG b1, LONG b2) {
  return std::max<LONG>(0, std::min(a2, b2) - std::max(a1, b1) + 1);
}

struct Span {
  int first;
  int last;
};

// The rows a filled box of pixel rows [y1, y2] takes.
Span box_rows(LONG y1, LONG y2, LONG windowHeight, const CellCanvas& canvas) {
  const int top = std::max(cell_row(y2, windowHeight), 0);
  const int bottom = std::min(cell_row(y1, windowHeight), canvas.rows());
  int first = bottom + 1;
  int last = top - 1;
  for (int r = top; r <= bottom; ++r) {
    if (overlap(y1, y2, row_low(r, windowHeight), row_high(r, windowHeight)) * 2 >= CELL_HEIGHT) {
      first = std::min(first, r);
      last = std::max(last, r);
    }
  }
  if (first > last) first = last = cell_row(y1 + (y2 - y1) / 2, windowHeight);
  return {first, last};
}

// A full cell of a colour other than the dialog's own background is drawn as
// a full block, so that a bar reads in a text capture and without colours.
void fill_cell(CellCanvas& canvas, int column, int row, LONG colour, LONG base) {
  if (colour == base) {
    canvas.fill(column, row, 1, 1, colour);
    return;
  }
  Cell cell = canvas.at(column, row);
  cell = Cell{FULL_BLOCK, colour, colour, cell.attributes};
  canvas.set(column, row, cell);
}

void fill_cell_part(CellCanvas& canvas, int column, int row, LONG x1, LONG x2, LONG colour,
                    LONG base) {
  const LONG left = static_cast<LONG>(column) * CELL_WIDTH;
  const LONG from = std::max(x1, left) - left;
  const LONG to = std::min(x2, left + CELL_WIDTH - 1) - left;
  if (to < from) return;
  // A part of a cell in the colour the cell already has changes nothing.
  if (canvas.at(column, row).background == colour && canvas.at(column, row).glyph == U' ') return;
  const LONG width = to - from + 1;
  // A part that starts in the cell's left half is drawn from the left edge:
  // that is how the bar's growing end reads right.
  if (width == CELL_WIDTH || (from < HALF_CELL_COLUMNS && to == CELL_WIDTH - 1)) {
    fill_cell(canvas, column, row, colour, base);
    return;
  }
  if (from < HALF_CELL_COLUMNS) {
    canvas.put_glyph(column, row, LEFT_BLOCKS[static_cast<std::size_t>(to + 1)], colour);
    return;
  }
  canvas.put_glyph(column, row, width <= EDGE_COLUMNS ? RIGHT_EIGHTH : RIGHT_HALF, colour);
}

void fill_box(CellCanvas& canvas, LONG x1, LONG y1, LONG x2, LONG y2, LONG colour,
              LONG windowHeight) {
  const Span rows = box_rows(y1, y2, windowHeight, canvas);
  const LONG base = canvas.blank().background;
  const int first = std::max(cell_column(x1), 0),
            last = std::min(cell_column(x2), canvas.columns());
  for (int r = rows.first; r <= rows.last; ++r)
    for (int c = first; c <= last; ++c) fill_cell_part(canvas, c, r, x1, x2, colour, base);
}

char32_t horizontal_glyph(LONG y, int row, LONG windowHeight) {
  const LONG fromTop = row_high(row, windowHeight) - y;
  if (fromTop < EDGE_ROWS) return UPPER_EIGHTH;
  if (fromTop >= CELL_HEIGHT - EDGE_ROWS) return LOWER_EIGHTH;
  return HORIZONTAL;
}

char32_t vertical_glyph(LONG x) {
  const LONG inCell = x - floor_div(x, CELL_WIDTH) * CELL_WIDTH;
  if (inCell < EDGE_COLUMNS) return LEFT_BLOCKS[1];
  if (inCell >= CELL_WIDTH - EDGE_COLUMNS) return RIGHT_EIGHTH;
  return VERTICAL;
}

void horizontal_line(CellCanvas& canvas, LONG x1, LONG x2, LONG y, LONG colour, LONG windowHeight) {
  const int row = cell_row(y, windowHeight);
  const char32_t glyph = horizontal_glyph(y, row, windowHeight);
  for (int c = std::max(cell_column(x1), 0); c <= std::min(cell_column(x2), canvas.columns());
       ++c) {
    const LONG left = static_cast<LONG>(c) * CELL_WIDTH;
    // A line end that only grazes a cell leaves it alone.
    if (overlap(x1, x2, left, left + CELL_WIDTH - 1) * 2 >= CELL_WIDTH || x1 == x2)
      canvas.put_glyph(c, row, glyph, colour);
  }
}

void vertical_line(CellCanvas& canvas, LONG x, LONG y1, LONG y2, LONG colour, LONG windowHeight) {
  const int column = cell_column(x);
  const char32_t glyph = vertical_glyph(x);
  for (int r = std::max(cell_row(y2, windowHeight), 0);
       r <= std::min(cell_row(y1, windowHeight), canvas.rows()); ++r) {
    if (overlap(y1, y2, row_low(r, windowHeight), row_high(r, windowHeight)) * 2 >= CELL_HEIGHT ||
        y1 == y2)
      canvas.put_glyph(column, r, glyph, colour);
  }
}

// A slanted line, one glyph per cell along its longer axis.
void slanted_line(CellCanvas& canvas, const DrawOp& op, LONG windowHeight) {
  const int c1 = cell_column(op.x1), c2 = cell_column(op.x2);
  const int r1 = cell_row(op.y1, windowHeight), r2 = cell_row(op.y2, windowHeight);
  const int steps = std::max(std::abs(c2 - c1), std::abs(r2 - r1));
  const bool rising = (op.x2 - op.x1 > 0) == (op.y2 - op.y1 > 0);
  const char32_t glyph = c1 == c2 ? VERTICAL : r1 == r2 ? HORIZONTAL : rising ? RISING : FALLING;
  for (int i = 0; i <= steps; ++i) {
    const int c = steps == 0 ? c1 : c1 + (c2 - c1) * i / steps;
    const int r = steps == 0 ? r1 : r1 + (r2 - r1) * i / steps;
    canvas.put_glyph(c, r, glyph, op.colour);
  }
}

void line(CellCanvas& canvas, const DrawOp& op, LONG windowHeight) {
  if (op.y1 == op.y2) {
    horizontal_line(canvas, std::min(op.x1, op.x2), std::max(op.x1, op.x2), op.y1, op.colour,
                    windowHeight);
  } else if (op.x1 == op.x2) {
    vertical_line(canvas, op.x1, std::min(op.y1, op.y2), std::max(op.y1, op.y2), op.colour,
                  windowHeight);
  } else {
    slanted_line(canvas, op, windowHeight);
  }
}

void outline_box(CellCanvas& canvas, LONG x1, LONG y1, LONG x2, LONG y2, LONG colour,
                 LONG windowHeight) {
  DrawOp edge;
  edge.colour = colour;
  for (auto [ax, ay, bx, by] :
       {std::array<LONG, 4>{x1, y1, x2, y1}, std::array<LONG, 4>{x1, y2, x2, y2},
        std::array<LONG, 4>{x1, y1, x1, y2}, std::array<LONG, 4>{x2, y1, x2, y2}}) {
    edge.x1 = ax, edge.y1 = ay, edge.x2 = bx, edge.y2 = by;
    line(canvas, edge, windowHeight);
  }
}

void border(CellCanvas& canvas, const DrawOp& op, LONG windowHeight) {
  // The rectangle's right and top edges are outside it, as with every RECTL.
  const int left = cell_column(std::min(op.x1, op.x2));
  const int right = cell_column(std::max(op.x1, op.x2) - 1);
  const int top = cell_row(std::max(op.y1, op.y2) - 1, windowHeight);
  const int bottom = cell_row(std::min(op.y1, op.y2), windowHeight);
  if (right < left || bottom < top) return;
  LONG topLeft = op.colour;
  LONG bottomRight = op.colour;
  if (op.flags & DB_DEPRESSED) bottomRight = op.background;
  if (op.flags & DB_RAISED) topLeft = op.background;
  for (int c = left + 1; c < right; ++c) {
    canvas.put_glyph(c, top, HORIZONTAL, topLeft);
    canvas.put_glyph(c, bottom, HORIZONTAL, bottomRight);
  }
  for (int r = top + 1; r < bottom; ++r) {
    canvas.put_glyph(left, r, VERTICAL, topLeft);
    canvas.put_glyph(right, r, VERTICAL, bottomRight);
  }
  if (left == right) {
    canvas.put_glyph(left, top, VERTICAL, topLeft);
    canvas.put_glyph(left, bottom, VERTICAL, bottomRight);
    return;
  }
  if (top == bottom) {
    canvas.put_glyph(left, top, HORIZONTAL, topLeft);
    canvas.put_glyph(right, top, HORIZONTAL, bottomRight);
    return;
  }
  canvas.put_glyph(left, top, TOP_LEFT, topLeft);
  canvas.put_glyph(right, top, TOP_RIGHT, topLeft);
  canvas.put_glyph(left, bottom, BOTTOM_LEFT, bottomRight);
  canvas.put_glyph(right, bottom, BOTTOM_RIGHT, bottomRight);
}

}  // namespace

int cell_row(LONG y, LONG windowHeight) {
  return static_cast<int>(floor_div(windowHeight - 1 - y, CELL_HEIGHT));
}

int cell_column(LONG x) { return static_cast<int>(floor_div(x, CELL_WIDTH)); }

void rasterise(const DrawOp& drawn, LONG windowHeight, CellCanvas& canvas) {
  // Far-away coordinates are brought near: the picture stays the same and no
  // loop or difference below can run away or overflow.
  DrawOp op = drawn;
  for (LONG* coordinate : {&op.x1, &op.y1, &op.x2, &op.y2})
    *coordinate = std::clamp(*coordinate, -COORDINATE_LIMIT, COORDINATE_LIMIT);
  switch (op.kind) {
    case DrawKind::Box: {
      const LONG x1 = std::min(op.x1, op.x2), x2 = std::max(op.x1, op.x2);
      const LONG y1 = std::min(op.y1, op.y2), y2 = std::max(op.y1, op.y2);
      if (op.fill)
        fill_box(canvas, x1, y1, x2, y2, op.colour, windowHeight);
      else
        outline_box(canvas, x1, y1, x2, y2, op.colour, windowHeight);
      return;
    }
    case DrawKind::Line: line(canvas, op, windowHeight); return;
    case DrawKind::Border: border(canvas, op, windowHeight); return;
  }
}

}  // namespace korvi::platform::tui

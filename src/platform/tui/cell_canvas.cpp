/*
 * Stores the cells row by row in one vector and does the clipping here: reads outside answer the
 * blank cell and writes outside do nothing. put_glyph and fill change part of a cell by reading
 * it, altering the copy and setting it back, and put_text goes through put_glyph.
 */
#include "platform/tui/cell_canvas.h"

#include <algorithm>

namespace korvi::platform::tui {

// cells_ is sized from columns_ and rows_, which must therefore stay declared before it; negative
// sizes become an empty canvas.
CellCanvas::CellCanvas(int columns, int rows, Cell blank)
    : columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      blank_(blank),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), blank) {}

bool CellCanvas::contains(int column, int row) const {
  return column >= 0 && row >= 0 && column < columns_ && row < rows_;
}

const Cell& CellCanvas::at(int column, int row) const {
  if (!contains(column, row)) return blank_;
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column)];
}

void CellCanvas::set(int column, int row, const Cell& cell) {
  if (!contains(column, row)) return;
  cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
         static_cast<std::size_t>(column)] = cell;
}

void CellCanvas::put_glyph(int column, int row, char32_t glyph, LONG foreground,
                           unsigned attributes) {
  if (!contains(column, row)) return;
  Cell cell = at(column, row);
  cell.glyph = glyph;
  cell.foreground = foreground;
  cell.attributes = attributes;
  set(column, row, cell);
}

void CellCanvas::fill(int column, int row, int width, int height, LONG background) {
  for (int r = row; r < row + height; ++r) {
    for (int c = column; c < column + width; ++c) {
      if (!contains(c, r)) continue;
      Cell cell = at(c, r);
      // The foreground is kept; the glyph and attributes of what was painted before go.
      cell.glyph = U' ';
      cell.background = background;
      cell.attributes = ATTR_NONE;
      set(c, r, cell);
    }
  }
}

void CellCanvas::put_text(int column, int row, std::u32string_view text, int width, LONG foreground,
                          unsigned attributes) {
  // A negative width gives a negative count, and the loop draws nothing.
  const int count = std::min(static_cast<int>(text.size()), width);
  for (int i = 0; i < count; ++i)
    put_glyph(column + i, row, text[static_cast<std::size_t>(i)], foreground, attributes);
}

std::u32string CellCanvas::row_text(int row) const {
  std::u32string text;
  for (int c = 0; c < columns_; ++c) text.push_back(at(c, row).glyph);
  return text;
}

}  // namespace korvi::platform::tui

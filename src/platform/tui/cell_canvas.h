// A grid of terminal cells that a dialog is composed on before it reaches
// the screen: a glyph, its colours (the platform's colour numbers, CLR_* and
// SYSCLR_*) and a few attributes per cell. Row 0 is the top row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/os2def.h"

namespace korvi::platform::tui {

enum CellAttribute : unsigned {
  ATTR_NONE = 0,
  ATTR_BOLD = 1,       // default buttons
  ATTR_UNDERLINE = 2,  // mnemonic letters, entry fields without colours
  ATTR_REVERSE = 4,    // focus, selections, title bar
};

struct Cell {
  char32_t glyph = U' ';
  LONG foreground = 0;
  LONG background = 0;
  unsigned attributes = ATTR_NONE;
  bool operator==(const Cell&) const = default;
};

class CellCanvas {
 public:
  CellCanvas(int columns, int rows, Cell blank);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool contains(int column, int row) const;
  // What the canvas was cleared to: the dialog's own background.
  const Cell& blank() const { return blank_; }

  // Out-of-range cells read as the blank and ignore writes, so callers clip
  // by simply drawing.
  const Cell& at(int column, int row) const;
  void set(int column, int row, const Cell& cell);
  // Only the glyph and foreground: the background stays as painted.
  void put_glyph(int column, int row, char32_t glyph, LONG foreground,
                 unsigned attributes = ATTR_NONE);
  void fill(int column, int row, int width, int height, LONG background);
  // Characters from `column`, at most `width` of them.
  void put_text(int column, int row, std::u32string_view text, int width, LONG foreground,
                unsigned attributes = ATTR_NONE);

  // The glyphs of one row, for tests and text captures.
  std::u32string row_text(int row) const;

 private:
  int columns_;
  int rows_;
  Cell blank_;
  std::vector<Cell> cells_;
};

}  // namespace korvi::platform::tui

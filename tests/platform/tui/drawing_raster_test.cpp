// The wizard's own painting (448 by 312 pixels) in cells: the sunken panel,
// the groove and the bar, which grows in eighths of a cell.
#include <gtest/gtest.h>

#include <string>

#include "platform/api/pmgpi.h"
#include "platform/tui/drawing_raster.h"
#include "platform/tui/terminal_colours.h"

namespace korvi::platform::tui {
namespace {

constexpr LONG W = 448;
constexpr LONG H = 312;
constexpr int BAR_ROW = 16;     // the bar's pixel rows 45..62 lie mostly in row 16
constexpr int GROOVE_ROW = 15;  // the dark grey lines at 63 and 64

DrawOp box(LONG x1, LONG y1, LONG x2, LONG y2, LONG colour, bool fill = true) {
  DrawOp op;
  op.kind = DrawKind::Box;
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2, op.colour = colour, op.fill = fill;
  return op;
}

DrawOp line(LONG x1, LONG y1, LONG x2, LONG y2, LONG colour) {
  DrawOp op = box(x1, y1, x2, y2, colour);
  op.kind = DrawKind::Line;
  return op;
}

DrawOp border(LONG x1, LONG y1, LONG x2, LONG y2, LONG fg, LONG bg, ULONG flags) {
  DrawOp op = box(x1, y1, x2, y2, fg);
  op.kind = DrawKind::Border;
  op.background = bg, op.flags = flags, op.cx = 6, op.cy = 6;
  return op;
}

CellCanvas painted_wizard(LONG percent) {
  CellCanvas canvas(W / CELL_WIDTH, (H + CELL_HEIGHT - 1) / CELL_HEIGHT,
                    Cell{U' ', CLR_BLACK, DIALOG_COLOUR});
  const DrawOp frame[] = {
      border(0, 0, W, H, SYSCLR_ACTIVETITLETEXTBGND, SYSCLR_ACTIVETITLETEXTBGND,
             DB_STANDARD | DB_PATCOPY),
      border(4, 3, 444, 292, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED | DB_PATCOPY),
      box(10, 9, 437, 285, SYSCLR_DIALOGBACKGROUND),
      line(10, 44, 437, 44, CLR_WHITE),
      line(10, 43, 437, 43, CLR_WHITE),
      line(10, 64, 437, 64, CLR_DARKGRAY),
      line(10, 63, 437, 63, CLR_DARKGRAY),
      box(10, 45, 10 + (W - 19) * percent / 100, 62, CLR_GREEN),
  };
  for (const DrawOp& op : frame) rasterise(op, H, canvas);
  return canvas;
}

std::u32string cells(const CellCanvas& canvas, int row, int first, int count) {
  return canvas.row_text(row).substr(static_cast<std::size_t>(first),
                                     static_cast<std::size_t>(count));
}

TEST(DrawingRaster, BarGrowsInEighthsOfACell) {
  struct Case {
    LONG percent;
    std::u32string bar;  // from column 1, up to the panel's right edge
  };
  const std::u32string full(54, U'█');
  const Case cases[] = {
      {0, U"▍───"},                            // a box of no width: its one pixel column
      {10, U"█████▋───"},                      // ends at x 52: five eighths of column 6
      {30, U"████████████████▍──"},            // ends at x 138
      {50, std::u32string(27, U'█') + U"▏─"},  // ends at x 224, the first pixel of column 28
      {100, full},                             // ends at x 439, two pixels past the groove
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    const CellCanvas canvas = painted_wizard(c.percent);
    EXPECT_EQ(cells(canvas, BAR_ROW, 1, static_cast<int>(c.bar.size())), c.bar);
    EXPECT_EQ(canvas.at(1, BAR_ROW).foreground, CLR_GREEN);
  }
}

TEST(DrawingRaster, SunkenPanelAndGroove) {
  const CellCanvas canvas = painted_wizard(0);
  // The panel edge: dark grey at the top and left, white at the bottom and right.
  EXPECT_EQ(canvas.at(0, 1).glyph, U'┌');
  EXPECT_EQ(canvas.at(0, 1).foreground, CLR_DARKGRAY);
  EXPECT_EQ(canvas.at(0, 5).glyph, U'│');
  EXPECT_EQ(canvas.at(0, 5).foreground, CLR_DARKGRAY);
  EXPECT_EQ(canvas.at(55, 19).glyph, U'┘');
  EXPECT_EQ(canvas.at(55, 19).foreground, CLR_WHITE);
  EXPECT_EQ(canvas.at(20, 19).foreground, CLR_WHITE);
  // The panel's own fill leaves no glyph behind: it has the dialog's colour.
  EXPECT_EQ(cells(canvas, 5, 1, 54), std::u32string(54, U' '));
  // The dark grey groove line above the bar, the white one beside it.
  EXPECT_EQ(cells(canvas, GROOVE_ROW, 1, 54), std::u32string(54, U'─'));
  EXPECT_EQ(canvas.at(10, GROOVE_ROW).foreground, CLR_DARKGRAY);
  EXPECT_EQ(canvas.at(30, BAR_ROW).glyph, U'─');
  EXPECT_EQ(canvas.at(30, BAR_ROW).foreground, CLR_WHITE);
}

TEST(DrawingRaster, ShorterBarStaysLongUntilRepainted) {
  CellCanvas canvas = painted_wizard(50);
  rasterise(box(10, 45, 10 + (W - 19) * 30 / 100, 62, CLR_GREEN), H, canvas);
  EXPECT_EQ(canvas.at(20, BAR_ROW).glyph, U'█');
  EXPECT_EQ(canvas.at(17, BAR_ROW).glyph, U'▍');
}

TEST(DrawingRaster, LinesSitHighMiddleOrLowInTheirCell) {
  struct Case {
    LONG y;
    char32_t glyph;
  };
  // Row 0 of a 32-pixel window covers y 16..31.
  const Case cases[] = {{31, U'▔'}, {24, U'─'}, {16, U'▁'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    CellCanvas canvas(4, 2, Cell{});
    rasterise(line(0, c.y, 31, c.y, CLR_BLACK), 32, canvas);
    EXPECT_EQ(canvas.row_text(0), std::u32string(4, c.glyph));
  }
}

TEST(DrawingRaster, DrawingOutsideTheWindowIsClipped) {
  CellCanvas canvas(2, 2, Cell{});
  rasterise(box(-100, -100, 1000, 1000, CLR_GREEN), 32, canvas);
  rasterise(line(-50, 1, 500, 1, CLR_RED), 32, canvas);
  EXPECT_EQ(canvas.at(0, 0).glyph, U'█');
  EXPECT_EQ(canvas.at(1, 1).glyph, U'▁');
  EXPECT_EQ(canvas.at(1, 1).foreground, CLR_RED);
}

TEST(DrawingRaster, CoordinatesAtTheEndsOfTheirRangeAreHarmless) {
  constexpr LONG FAR = 2147483647;
  CellCanvas canvas(2, 2, Cell{});
  rasterise(line(-FAR, 3, FAR, -FAR, CLR_RED), 32, canvas);
  rasterise(border(-FAR, -FAR, FAR, FAR, CLR_RED, CLR_RED, DB_STANDARD), 32, canvas);
  rasterise(box(-FAR, -FAR, FAR, FAR, CLR_GREEN), 32, canvas);
  EXPECT_EQ(canvas.at(1, 1).foreground, CLR_GREEN);
}

}  // namespace
}  // namespace korvi::platform::tui

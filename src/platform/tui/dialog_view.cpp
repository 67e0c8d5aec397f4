/*
 * Paints the desktop's dialogs into a grid of terminal cells and reports in a ScreenLayout where
 * each dialog, control, title button and popup stands. compose_screen first checks that the
 * dialogs fit, then has compose_dialog paint each open one on a canvas of its own and copies it to
 * the screen, later dialogs covering earlier ones; cut buttons and the popup come last. Pixel
 * rectangles with their origin at the lower left become cells counted from the top in
 * control_cells. The ViewState is written as well as read: painting brings the scroll positions of
 * lists and entry fields into range.
 */
#include "platform/tui/dialog_view.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/presentation/control_text.h"
#include "platform/presentation/icon_pixels.h"
#include "platform/backend/line_breaking.h"
#include "platform/presentation/paint_order.h"
#include "platform/presentation/scroll_position.h"
#include "platform/host/code_page.h"
#include "platform/tui/drawing_raster.h"
#include "platform/tui/terminal_colours.h"

namespace korvi::platform::tui {
namespace {

constexpr char32_t SYSTEM_MENU_GLYPH = U'\u2261';  // ≡
constexpr char32_t MINIMIZE_GLYPH = U'_';
constexpr char32_t FOCUS_LEFT = U'\u25BA';   // ►
constexpr char32_t FOCUS_RIGHT = U'\u25C4';  // ◄
constexpr char32_t ARROW_UP = U'\u25B2';
constexpr char32_t ARROW_DOWN = U'\u25BC';
constexpr char32_t ARROW_LEFT = U'\u25C4';
constexpr char32_t ARROW_RIGHT = U'\u25BA';
constexpr char32_t SCROLL_TRACK = U'\u2591';  // ░
constexpr char32_t SCROLL_THUMB = U'\u2588';  // █
constexpr char32_t UPPER_HALF = U'\u2580';    // ▀
constexpr char32_t LOWER_HALF = U'\u2584';    // ▄
constexpr char32_t DOUBLE_HORIZONTAL = U'\u2550';
constexpr char32_t DOUBLE_VERTICAL = U'\u2551';
constexpr char32_t DOUBLE_TOP_LEFT = U'\u2554';
constexpr char32_t DOUBLE_TOP_RIGHT = U'\u2557';
constexpr char32_t DOUBLE_BOTTOM_LEFT = U'\u255A';
constexpr char32_t DOUBLE_BOTTOM_RIGHT = U'\u255D';
constexpr std::u32string_view WARNING_PICTURE = U"/!\\";
constexpr std::u32string_view ERROR_PICTURE = U"(X)";
constexpr int MARKER_WIDTH = 3;      // "[≡]", "[_]"
constexpr int MINIMIZED_WIDTH = 24;  // the bar of a minimized dialog
// A static this much taller than one row keeps several rows.
constexpr LONG ONE_ROW_LIMIT = CELL_HEIGHT * 3 / 2;

// Rounds up for a not negative and b positive: 17 pixels in cells of 8 give (17 + 7) / 8 = 3.
LONG ceil_div(LONG a, LONG b) { return (a + b - 1) / b; }

struct Span {
  int first = 0;
  int count = 0;
};

// Cells [first, first+count) of pixels [from, from+size) with cells of `cell`
// pixels, taking the cells covered at least half, at least the middle one.
// Cells [first, first+count) of pixels [from, from+size) with cells of `cell`
// pixels: the cells covered more than half, and a cell covered exactly half
// by the span that starts in it (so neighbours never share a cell); at
// least the middle one.
Span covered_cells(LONG from, LONG size, LONG cell) {
  // An empty span keeps its position but takes no cell, and compose_dialog then leaves the control
  // out.
  if (size <= 0) return {static_cast<int>(from / cell), 0};
  LONG first = -1, last = -1;
  for (LONG c = from / cell; c * cell < from + size; ++c) {
    const LONG covered = std::min(from + size, (c + 1) * cell) - std::max(from, c * cell);
    // Decides who gets a cell split in half. With cells of 8, [0, 20) covers 4 pixels of cell 2
    // but starts before it, so it takes cells 0 and 1; its neighbour [20, 32) starts inside cell 2
    // and takes 2 and 3.
    const bool startsInside = from > c * cell;
    if (covered * 2 < cell || (covered * 2 == cell && !startsInside)) continue;
    if (first < 0) first = c;
    last = c;
  }
  // No cell was covered enough, as with a thin line: [9, 11) in cells of 8 gets the cell of its
  // middle pixel, 10 / 8 = 1.
  if (first < 0) return {static_cast<int>((from + size / 2) / cell), 1};
  return {static_cast<int>(first), static_cast<int>(last - first + 1)};
}

// Picks the controls drawn on a single row whatever their pixel height; control_cells places them
// by one line instead of by the rows they cover.
bool is_one_row(const Control& control) {
  switch (control.controlClass) {
    case ControlClass::PushButton:
    case ControlClass::EntryField:
    case ControlClass::ComboBox: return true;
    case ControlClass::Static: return control.rect.cy <= ONE_ROW_LIMIT;
    default: return false;
  }
}

ScreenRect dialog_cells(const Dialog& dialog) {
  // Rounded up, so a partly filled last column or row still has cells for what lies there.
  return {0, 0, static_cast<int>(ceil_div(dialog.frame.cx, CELL_WIDTH)),
          static_cast<int>(ceil_div(dialog.frame.cy, CELL_HEIGHT))};
}

bool has_title_bar(const Dialog& dialog) { return (dialog.frameFlags & FCF_TITLEBAR) != 0; }

// ---- Controls --------------------------------------------------------------

// A message box's text wraps when the box is as wide as the screen; the free
// rows above it (below the title bar) take the lines that would be lost.
ScreenRect message_rows(const Control& control, const ScreenRect& rect) {
  constexpr int FIRST_FREE_ROW = 1;  // below the title bar
  const auto lines = static_lines(decode_cp850(control.text), rect.width, true);
  // Grows upwards only, with the bottom edge kept: 4 lines in a box of 2 rows at row 5 need 2
  // more, row 5 has 4 free above it, and the result is 4 rows from row 3. Lines beyond the free
  // rows are cut by draw_static_text.
  const int extra = std::min(static_cast<int>(lines.size()) - rect.height, rect.y - FIRST_FREE_ROW);
  if (extra <= 0) return rect;
  return {rect.x, rect.y - extra, rect.width, rect.height + extra};
}

void draw_static_text(CellCanvas& canvas, const Control& control, const ScreenRect& rect) {
  const bool wordBreak = (control.style & DT_WORDBREAK) != 0;
  // A static of several rows wraps even without DT_WORDBREAK, since a line cut at the width would
  // lose text while rows below stay free.
  auto lines = static_lines(decode_cp850(control.text), rect.width, wordBreak || rect.height > 1);
  // Lines that do not fit are dropped before centring, so the offset below cannot be negative.
  if (lines.size() > static_cast<std::size_t>(rect.height))
    lines.resize(static_cast<std::size_t>(rect.height));
  int row = rect.y;
  if (control.style & DT_VCENTER) row += (rect.height - static_cast<int>(lines.size())) / 2;
  const LONG colour = control.enabled ? TEXT_COLOUR : DISABLED_TEXT_COLOUR;
  for (const auto& line : lines) {
    const int length = std::min(static_cast<int>(line.size()), rect.width);
    int column = rect.x;
    if (control.style & DT_CENTER) column += (rect.width - length) / 2;
    if (control.style & DT_RIGHT) column += rect.width - length;
    canvas.put_text(column, row++, line, length, colour);
  }
}

constexpr int ICON_COLOURS = 16;
constexpr int HALVES_PER_CELL = 2;
// A block at least this see-through (in quarters) shows what lies behind it.
constexpr int TRANSPARENT_QUARTERS = 3;
constexpr int QUARTERS = 4;

// The colour most pixels of the block [x0, x1) x [y0, y1) show; none when
// the block is empty or mostly see-through.
std::optional<LONG> icon_block_colour(const IconResource& icon, int x0, int x1, int y0, int y1) {
  const int area = (x1 - x0) * (y1 - y0);
  // Happens when the icon is drawn with more cells than it has pixels and both edges of a block
  // round to the same one.
  if (area <= 0) return std::nullopt;
  int counts[ICON_COLOURS] = {};
  int transparent = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (auto colour = icon_pixel(icon, x, y))
        ++counts[*colour];
      else
        ++transparent;
    }
  // Strictly more than three quarters: of 16 pixels, 12 see-through ones still give a colour and
  // 13 do not (52 > 48).
  if (transparent * QUARTERS > TRANSPARENT_QUARTERS * area) return std::nullopt;
  // max_element answers the first maximum, so a tie goes to the lower colour number.
  return static_cast<LONG>(std::max_element(std::begin(counts), std::end(counts)) -
                           std::begin(counts));
}

// The icon in the cells of `rect`, each cell an upper and a lower half
// (U+2580 with the upper colour in front): the picture drawn small.
void draw_icon(CellCanvas& canvas, const IconResource& icon, const ScreenRect& rect) {
  const int halves = rect.height * HALVES_PER_CELL;
  // Both edges come from the same rounded scaling, so neighbouring blocks meet without gap or
  // overlap: 32 pixels over 5 cells split at 0, 6, 12, 19, 25 and 32. The divisors are not zero
  // because block is called only inside the loops, which an empty rect skips.
  auto block = [&](int c, int half) {
    return icon_block_colour(icon, c * ICON_SIZE / rect.width, (c + 1) * ICON_SIZE / rect.width,
                             half * ICON_SIZE / halves, (half + 1) * ICON_SIZE / halves);
  };
  for (int r = 0; r < rect.height; ++r) {
    for (int c = 0; c < rect.width; ++c) {
      Cell cell = canvas.at(rect.x + c, rect.y + r);
      const auto upper = block(c, HALVES_PER_CELL * r);
      const auto lower = block(c, HALVES_PER_CELL * r + 1);
      if (!upper && !lower) continue;
      // One half see-through: that half keeps the dialog's colour behind it.
      cell.glyph = upper ? UPPER_HALF : LOWER_HALF;
      // U+2580 and U+2584 both show their own half in the foreground colour, so a lone lower half
      // needs its colour in front.
      cell.foreground = upper ? *upper : *lower;
      if (upper && lower) cell.background = *lower;
      cell.attributes = ATTR_NONE;
      canvas.set(rect.x + c, rect.y + r, cell);
    }
  }
}

void draw_icon_static(CellCanvas& canvas, const Control& control, const ScreenRect& rect) {
  if ((control.style & SS_KIND_MASK) == SS_SYSICON) {
    const std::u32string_view picture =
        control.resource == SPTR_ICONERROR ? ERROR_PICTURE : WARNING_PICTURE;
    canvas.put_text(rect.x + std::max(0, (rect.width - static_cast<int>(picture.size())) / 2),
                    rect.y + (rect.height - 1) / 2, picture, rect.width, CLR_RED, ATTR_BOLD);
    return;
  }
  // Without an image the cells keep what was painted under them.
  if (control.iconImage != nullptr) draw_icon(canvas, *control.iconImage, rect);
}

void draw_push_button(CellCanvas& canvas, const Control& control, const ScreenRect& rect,
                      bool focused, bool isDefault, bool roundWhenDisabled) {
  const ButtonLabel label = button_label(control.text);
  const std::u32string text = decode_cp850(label.text);
  // The two outer cells are for the brackets; a longer label is cut to what lies between.
  const int inner = std::max(rect.width - 2, 0);
  const int length = std::min(static_cast<int>(text.size()), inner);
  const int start = rect.x + 1 + (inner - length) / 2;
  unsigned attributes = isDefault ? ATTR_BOLD : ATTR_NONE;
  if (focused) attributes |= ATTR_REVERSE;
  const LONG colour = !control.enabled ? DISABLED_TEXT_COLOUR
                      : isDefault      ? DEFAULT_BUTTON_COLOUR
                                       : TEXT_COLOUR;
  // Blanks first, so that the focus's reverse video covers the whole width and not just the label.
  // put_glyph leaves the background as it was.
  for (int c = rect.x; c < rect.x + rect.width; ++c)
    canvas.put_glyph(c, rect.y, U' ', colour, attributes);
  const bool round = roundWhenDisabled && !control.enabled;
  const char32_t left = focused ? FOCUS_LEFT : (round ? U'(' : U'[');
  const char32_t right = focused ? FOCUS_RIGHT : (round ? U')' : U']');
  canvas.put_glyph(rect.x, rect.y, left, colour, attributes);
  canvas.put_glyph(rect.x + rect.width - 1, rect.y, right, colour, attributes);
  canvas.put_text(start, rect.y, text, length, colour, attributes);
  // Compared with the cut length, so a mnemonic in the part that does not fit is not drawn over
  // the right bracket.
  if (control.enabled && label.mnemonic < static_cast<std::size_t>(length))
    canvas.put_glyph(start + static_cast<int>(label.mnemonic), rect.y, text[label.mnemonic],
                     MNEMONIC_COLOUR, attributes | ATTR_UNDERLINE);
}

// The caret stays in view: the text scrolls only when the caret would leave
// the field, one cell kept free at the right for the caret behind the text.
int entry_scroll(const Control& control, int width, int previous) {
  // A field of 10 cells gives shown 9 and passes the full 10 on; one of a single cell passes 2.
  const int shown = std::max(width - 1, 1);
  return keep_in_view(previous, static_cast<int>(control.caret), shown + 1);
}

void draw_entry_field(CellCanvas& canvas, const Control& control, const ScreenRect& rect,
                      bool focused, std::optional<ScreenPoint>& caret, int originColumn,
                      int originRow, ViewState& view) {
  canvas.fill(rect.x, rect.y, rect.width, 1, FIELD_COLOUR);
  // The map creates a scroll of 0 for a field seen for the first time, and the reference stores
  // the new value for the next repaint.
  int& scroll = view.entryScroll[control.hwnd];
  scroll = entry_scroll(control, rect.width, scroll);
  const std::u32string text = decode_cp850(control.text);
  const auto first = static_cast<std::size_t>(scroll);
  // A scroll beyond the end of the text shows an empty field; substr would throw there.
  const std::u32string_view shown =
      first < text.size() ? std::u32string_view(text).substr(first) : U"";
  for (int c = 0; c < rect.width; ++c)
    canvas.put_glyph(rect.x + c, rect.y,
                     c < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(c)] : U' ',
                     TEXT_COLOUR, ATTR_UNDERLINE);
  // Answered in screen cells: with the dialog at column 10, the field at 4, the caret at 12 and 5
  // characters scrolled out, it is 10 + 4 + 12 - 5 = 21.
  if (focused)
    caret = ScreenPoint{originColumn + rect.x + static_cast<int>(control.caret) - scroll,
                        originRow + rect.y};
}

// A scroll bar of the list's parts: its arrows at the ends, the track
// between them with the thumb's cell.
void draw_scroll_bar(CellCanvas& canvas, const ScreenRect& before, const ScreenRect& after,
                     const ScreenRect& track, const ScreenRect& thumb, char32_t towardsBefore,
                     char32_t towardsAfter) {
  canvas.put_glyph(before.x, before.y, towardsBefore, TEXT_COLOUR);
  canvas.put_glyph(after.x, after.y, towardsAfter, TEXT_COLOUR);
  for (int r = track.y; r < track.bottom(); ++r)
    for (int c = track.x; c < track.right(); ++c)
      canvas.put_glyph(c, r, thumb.contains(c, r) ? SCROLL_THUMB : SCROLL_TRACK,
                       DISABLED_TEXT_COLOUR);
}

void draw_list_box(CellCanvas& canvas, const Control& control, const ScreenRect& rect, bool focused,
                   ViewState& view, const CellMetrics& metrics) {
  canvas.fill(rect.x, rect.y, rect.width, rect.height, FIELD_COLOUR);
  ListScroll& list = view.lists[control.hwnd];
  // Must come before the clamp, which has to hold for a top line newly set by the program too.
  follow_program_top(control.topIndex, list.programTop, list.top);
  // Measured twice: the row count and the last offset do not depend on the scroll and are needed
  // to bring it into range; the second call then puts the thumbs where the corrected scroll
  // belongs.
  ListParts parts = metrics.list_parts(control, rect, list);
  list.top = clamp_top_line(list.top, control.items.size(), parts.rows);
  list.offset = std::clamp(list.offset, 0, parts.lastOffset);
  parts = metrics.list_parts(control, rect, list);
  const auto column = static_cast<std::size_t>(list.offset);
  for (int r = 0; r < parts.rows; ++r) {
    const std::size_t index = list.top + static_cast<std::size_t>(r);
    if (index >= control.items.size()) break;
    const std::u32string line = decode_cp850(control.items[index]);
    const std::u32string_view shown =
        column < line.size() ? std::u32string_view(line).substr(column) : U"";
    const bool selected = index == control.selection;
    const unsigned attributes = selected && focused ? ATTR_REVERSE
                                : selected          ? ATTR_UNDERLINE
                                                    : ATTR_NONE;
    // Pads short lines to the text width, so a selection's highlight spans the row, and stops
    // before the vertical bar's column.
    for (int c = 0; c < parts.text.width; ++c)
      canvas.put_glyph(
          rect.x + c, rect.y + r,
          c < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(c)] : U' ',
          TEXT_COLOUR, attributes);
  }
  if (parts.upArrow.width > 0)
    draw_scroll_bar(canvas, parts.upArrow, parts.downArrow, parts.verticalTrack,
                    parts.verticalThumb, ARROW_UP, ARROW_DOWN);
  if (parts.horizontal)
    draw_scroll_bar(canvas, parts.leftArrow, parts.rightArrow, parts.horizontalTrack,
                    parts.horizontalThumb, ARROW_LEFT, ARROW_RIGHT);
}

void draw_combo_box(CellCanvas& canvas, const Control& control, const ScreenRect& rect,
                    bool focused) {
  canvas.fill(rect.x, rect.y, rect.width, 1, FIELD_COLOUR);
  const std::u32string text = control.selection < control.items.size()
                                  ? decode_cp850(control.items[control.selection])
                                  : U"";
  const unsigned attributes = focused ? ATTR_REVERSE : ATTR_NONE;
  for (int c = 0; c < rect.width - 1; ++c)
    canvas.put_glyph(rect.x + c, rect.y,
                     c < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(c)] : U' ',
                     TEXT_COLOUR, attributes);
  canvas.put_glyph(rect.x + rect.width - 1, rect.y, ARROW_DOWN, TEXT_COLOUR);
}

// ---- Frame -------------------------------------------------------------------

void draw_dialog_border(CellCanvas& canvas, const ScreenRect& rect) {
  const int right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
  for (int c = rect.x + 1; c < right; ++c) {
    canvas.put_glyph(c, rect.y, DOUBLE_HORIZONTAL, TEXT_COLOUR);
    canvas.put_glyph(c, bottom, DOUBLE_HORIZONTAL, TEXT_COLOUR);
  }
  for (int r = rect.y + 1; r < bottom; ++r) {
    canvas.put_glyph(rect.x, r, DOUBLE_VERTICAL, TEXT_COLOUR);
    canvas.put_glyph(right, r, DOUBLE_VERTICAL, TEXT_COLOUR);
  }
  canvas.put_glyph(rect.x, rect.y, DOUBLE_TOP_LEFT, TEXT_COLOUR);
  canvas.put_glyph(right, rect.y, DOUBLE_TOP_RIGHT, TEXT_COLOUR);
  canvas.put_glyph(rect.x, bottom, DOUBLE_BOTTOM_LEFT, TEXT_COLOUR);
  canvas.put_glyph(right, bottom, DOUBLE_BOTTOM_RIGHT, TEXT_COLOUR);
}

void draw_title_bar(CellCanvas& canvas, const Dialog& dialog, const ScreenRect& rect,
                    DialogPlace& place, int originColumn, int originRow) {
  const int row = rect.y;
  canvas.fill(rect.x, row, rect.width, 1, TITLE_COLOUR);
  // left and right close in on the room for the caption as the buttons take their three cells
  // each.
  int left = rect.x;
  int right = rect.x + rect.width;
  if (dialog.frameFlags & FCF_SYSMENU) {
    canvas.put_text(left, row, U"[ ]", MARKER_WIDTH, TITLE_TEXT_COLOUR);
    canvas.put_glyph(left + 1, row, SYSTEM_MENU_GLYPH, TITLE_TEXT_COLOUR);
    // Recorded in screen cells, while the drawing uses the canvas's own columns; the origin is the
    // difference.
    place.systemMenuButton = ScreenRect{originColumn + left, originRow + row, MARKER_WIDTH, 1};
    left += MARKER_WIDTH;
  }
  if (dialog.frameFlags & FCF_MINBUTTON) {
    right -= MARKER_WIDTH;
    canvas.put_text(right, row, U"[ ]", MARKER_WIDTH, TITLE_TEXT_COLOUR);
    canvas.put_glyph(right + 1, row, MINIMIZE_GLYPH, TITLE_TEXT_COLOUR);
    place.minimizeButton = ScreenRect{originColumn + right, originRow + row, MARKER_WIDTH, 1};
  }
  const std::u32string caption = decode_cp850(dialog.caption);
  const int width = right - left;
  const int length = std::min(static_cast<int>(caption.size()), width);
  // Centred between the buttons, not on the whole bar: with 40 columns and both buttons, 34 are
  // left and a caption of 10 starts at 3 + 12 = 15. With no room the length is 0 or less and
  // put_text draws nothing.
  canvas.put_text(left + (width - length) / 2, row, caption, length, TITLE_TEXT_COLOUR, ATTR_BOLD);
}

void draw_control(CellCanvas& canvas, const Dialog& dialog, std::size_t index,
                  const ScreenRect& rect, ViewState& view, const CellMetrics& metrics,
                  std::optional<ScreenPoint>& caret, int originColumn, int originRow,
                  bool waiting) {
  const Control& control = dialog.controls[index];
  const bool focused = shows_focus(dialog, index, waiting);
  switch (control.controlClass) {
    case ControlClass::Frame: return;
    case ControlClass::Static:
      // Icons are tested first, then plain text; statics of other kinds paint nothing here.
      if (is_icon(control))
        draw_icon_static(canvas, control, rect);
      else if ((control.style & SS_KIND_MASK) == SS_TEXT)
        draw_static_text(
            canvas, control,
            dialog.kind == DialogKind::MessageBox ? message_rows(control, rect) : rect);
      return;
    case ControlClass::PushButton:
      draw_push_button(canvas, control, rect, focused, is_default_button(dialog, control),
                       metrics.disabledInRoundBrackets);
      return;
    case ControlClass::EntryField:
      draw_entry_field(canvas, control, rect, focused, caret, originColumn, originRow, view);
      return;
    case ControlClass::ListBox:
      draw_list_box(canvas, control, rect, focused, view, metrics);
      return;
    case ControlClass::ComboBox: draw_combo_box(canvas, control, rect, focused); return;
  }
}

// ---- Composition ---------------------------------------------------------------

void blit(CellCanvas& screen, const CellCanvas& part, int column, int row) {
  // Blank cells are copied too, so a dialog hides everything below its rectangle; cells beyond the
  // screen are dropped by set.
  for (int r = 0; r < part.rows(); ++r)
    for (int c = 0; c < part.columns(); ++c) screen.set(column + c, row + r, part.at(c, r));
}

// The frame's decorations around the dialog's own cells: a dialog border is
// a ring outside them; the title bar lies on their top row when no control
// shows there (the wizard leaves its top pixels to it), else above them.
// When that does not fit the terminal (a message box as wide as the screen),
// the ring and then the title bar go on the dialog's own outer cells.
struct Decorations {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // True when the title bar has a row of its own, which top already counts.
  bool titleOutside = false;
};

Decorations decorations_of(const Dialog& dialog, int columns, int rows) {
  Decorations d;
  if (has_dialog_border(dialog)) d.left = d.top = d.right = d.bottom = 1;
  if (has_title_bar(dialog)) {
    for (const Control& control : dialog.controls) {
      if (!control.visible || control.controlClass == ControlClass::Frame) continue;
      const ScreenRect rect = control_cells(control, dialog.frame.cy);
      // A visible control in the top row would be covered by the title bar, which then needs a row
      // of its own. Empty rectangles do not count, as they are not painted.
      if (rect.y <= 0 && rect.height > 0 && rect.width > 0) d.titleOutside = true;
    }
    if (d.titleOutside) ++d.top;
  }
  const ScreenRect inner = dialog_cells(dialog);
  auto fits = [&] {
    return inner.width + d.left + d.right <= columns && inner.height + d.top + d.bottom <= rows;
  };
  // Gives up the decorations in two steps. First goes the ring: a bordered dialog 80 columns wide
  // needs 82 and loses it on an 80-column terminal. Then goes the title's own row. The dialog may
  // still be too large after both, which compose_screen checks.
  if (!fits()) {
    d.left = d.right = d.bottom = 0;
    d.top = d.titleOutside ? 1 : 0;
  }
  if (!fits()) {
    d.top = 0;
    d.titleOutside = false;
  }
  return d;
}

ScreenRect decorated_cells(const Dialog& dialog, int columns, int rows) {
  const ScreenRect inner = dialog_cells(dialog);
  const Decorations d = decorations_of(dialog, columns, rows);
  return {0, 0, inner.width + d.left + d.right, inner.height + d.top + d.bottom};
}

// Composes the dialog with its decorations; place.rect is where it stands.
CellCanvas compose_dialog(const Dialog& dialog, const Decorations& d, ViewState& view,
                          const CellMetrics& metrics, DialogPlace& place,
                          std::optional<ScreenPoint>& caret, bool waiting) {
  const ScreenRect inner = dialog_cells(dialog);
  const Cell blank{U' ', TEXT_COLOUR, DIALOG_COLOUR, ATTR_NONE};
  // The controls get a canvas of just the dialog's own cells, so one that reaches beyond them is
  // clipped and cannot paint over the ring or an outside title.
  CellCanvas canvas(inner.width, inner.height, blank);
  for (const DrawOp& op : dialog.drawing) rasterise(op, dialog.frame.cy, canvas);
  // place.rect must be set by the caller before this point: the places of the controls, caret and
  // title buttons are derived from it.
  const int originColumn = place.rect.x + d.left;
  const int originRow = place.rect.y + d.top;
  for (std::size_t i : painting_order(dialog)) {
    const Control& control = dialog.controls[i];
    const ScreenRect rect = control_cells(control, dialog.frame.cy);
    // A control without cells gets no place either, so the layout does not list an empty
    // rectangle.
    if (rect.width <= 0 || rect.height <= 0) continue;
    draw_control(canvas, dialog, i, rect, view, metrics, caret, originColumn, originRow, waiting);
    place.controls.push_back(
        {i, ScreenRect{originColumn + rect.x, originRow + rect.y, rect.width, rect.height}});
  }
  CellCanvas whole(inner.width + d.left + d.right, inner.height + d.top + d.bottom, blank);
  blit(whole, canvas, d.left, d.top);
  // Comes after the blit, because a border without room for its ring lies on the dialog's own
  // outer cells.
  if (has_dialog_border(dialog))
    draw_dialog_border(whole, ScreenRect{0, 0, whole.columns(), whole.rows()});
  if (has_title_bar(dialog)) {
    // With the ring or a title row of its own the bar goes one cell in, inside the border line.
    // When the border lies on the dialog's own cells and the title has no extra row, the inset is
    // 0 and the bar replaces the border's top line.
    const int inset = has_dialog_border(dialog) && (d.titleOutside || d.left > 0) ? 1 : 0;
    draw_title_bar(whole, dialog, ScreenRect{inset, inset, whole.columns() - 2 * inset, 1}, place,
                   place.rect.x, place.rect.y);
  }
  return whole;
}

void draw_minimized(CellCanvas& screen, const Dialog& dialog, DialogPlace& place, int slot) {
  const int row = screen.rows() - 1;
  // One column is left between bars: slot 2 starts at 2 * 25 = 50.
  const int column = slot * (MINIMIZED_WIDTH + 1);
  place.rect = ScreenRect{column, row, MINIMIZED_WIDTH, 1};
  place.minimized = true;
  screen.fill(column, row, MINIMIZED_WIDTH, 1, TITLE_COLOUR);
  // GCC bug 105329: U"x" + std::u32string at -O3 (core/compiler_quirks.h is above this layer).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
  std::u32string label =
      U"[" + decode_cp850(dialog.caption.empty() ? std::string("...") : dialog.caption);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
  // The opening bracket and caption keep to 23 cells, so the closing bracket still fits as the
  // 24th.
  if (label.size() > static_cast<std::size_t>(MINIMIZED_WIDTH - 1))
    label.resize(MINIMIZED_WIDTH - 1);
  label += U"]";
  screen.put_text(column, row, label, MINIMIZED_WIDTH, TITLE_TEXT_COLOUR, ATTR_BOLD);
}

void draw_popup(CellCanvas& screen, const Desktop& desktop, const ViewState& view,
                ScreenLayout& layout) {
  const Popup& popup = view.popup;
  if (popup.kind == PopupKind::None || layout.dialogs.empty()) return;
  // The popup belongs to the waiting dialog, and the last place of the layout is taken as its
  // place; compose_screen has filled the layout by now.
  const Dialog& dialog = *waiting_dialog(desktop);
  ScreenRect anchor;
  const DialogPlace& place = layout.dialogs.back();
  // A drop-down list opens only under its box on the screen.
  bool anchored = popup.kind == PopupKind::SystemMenu;
  if (popup.kind == PopupKind::SystemMenu) {
    anchor = place.systemMenuButton.value_or(ScreenRect{place.rect.x, place.rect.y, 1, 1});
  } else {
    for (const ControlPlace& control : place.controls) {
      if (dialog.controls[control.index].hwnd != popup.owner) continue;
      anchor = ScreenRect{control.rect.x, control.rect.y, control.rect.width, 1};
      anchored = true;
    }
  }
  std::vector<MenuLine> items;
  // Without an anchor there are no lines, and the drawing loop below stops before painting an
  // item.
  if (anchored) items = menu_lines(dialog, popup);
  std::vector<std::u32string> lines;
  for (const MenuLine& item : items) lines.push_back(decode_cp850(item.text));
  int width = anchor.width;
  // Leaves one blank cell on each side of the text; the popup is at least as wide as its anchor.
  for (const auto& line : lines) width = std::max(width, static_cast<int>(line.size()) + 2);
  // Only the rows under the anchor are offered: on 25 rows with the anchor in row 4, that is 25 -
  // 4 - 1 = 20.
  const int height = menu_rows(lines.size(), screen.rows() - anchor.y - 1);
  const ScreenRect rect{anchor.x, anchor.y + 1, width, height};
  screen.fill(rect.x, rect.y, rect.width, rect.height, FIELD_COLOUR);
  const std::size_t first = first_shown_line(popup.selected, static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    const std::size_t index = first + static_cast<std::size_t>(r);
    if (index >= lines.size()) break;
    const unsigned attributes = index == popup.selected ? ATTR_REVERSE : ATTR_NONE;
    const MenuLine& item = items[index];
    const LONG colour = item.enabled ? TEXT_COLOUR : DISABLED_TEXT_COLOUR;
    // Fills the whole row first, margins included, so the highlight is as wide as the popup.
    for (int c = 0; c < width; ++c)
      screen.put_glyph(rect.x + c, rect.y + r, U' ', colour, attributes);
    screen.put_text(rect.x + 1, rect.y + r, lines[index], width - 1, colour, attributes);
    if (item.enabled && item.mnemonic < lines[index].size())
      screen.put_glyph(rect.x + 1 + static_cast<int>(item.mnemonic), rect.y + r,
                       lines[index][item.mnemonic], MNEMONIC_COLOUR, attributes | ATTR_UNDERLINE);
  }
  layout.popup = PopupPlace{rect, 1};
}

// A push button of a dialog below that a dialog above covers in part shows
// nothing of itself: a lone bracket at the upper dialog's edge reads as a
// stray mark, not as a button.
void clear_cut_buttons(CellCanvas& screen, const Desktop& desktop, const ScreenLayout& layout) {
  for (std::size_t i = 0; i + 1 < layout.dialogs.size(); ++i) {
    if (layout.dialogs[i].minimized) continue;
    // Relies on layout.dialogs and desktop.stack having the same order, one place for each dialog.
    const Dialog& dialog = *desktop.stack[i];
    for (const ControlPlace& place : layout.dialogs[i].controls) {
      if (dialog.controls[place.index].controlClass != ControlClass::PushButton) continue;
      const ScreenRect& r = place.rect;
      auto covered = [&](int column, int row) {
        for (std::size_t above = i + 1; above < layout.dialogs.size(); ++above) {
          if (!layout.dialogs[above].minimized && layout.dialogs[above].rect.contains(column, row))
            return true;
        }
        return false;
      };
      bool cut = false;
      for (int row = r.y; row < r.y + r.height && !cut; ++row)
        for (int column = r.x; column < r.x + r.width; ++column) cut = cut || covered(column, row);
      if (!cut) continue;
      // Covered cells belong to the dialog above and are left alone. A button wholly covered
      // therefore changes nothing.
      for (int row = r.y; row < r.y + r.height; ++row)
        for (int column = r.x; column < r.x + r.width; ++column)
          if (!covered(column, row)) screen.fill(column, row, 1, 1, DIALOG_COLOUR);
    }
  }
}

// Whether the terminal is no longer the size the program was told at the
// start (SV_CXSCREEN, SV_CYSCREEN).
bool resized(const Desktop& desktop, int columns, int rows) {
  return desktop.screen.cx > 0 && (desktop.screen.cx != static_cast<LONG>(columns) * CELL_WIDTH ||
                                   desktop.screen.cy != static_cast<LONG>(rows) * CELL_HEIGHT);
}

// Whether `dialog` stands where a program centres a window on `screen`: the
// middle, or where it is larger, its left and its top edge kept.
bool centred_on(const Dialog& dialog, const Size& screen) {
  const Rect& f = dialog.frame;
  const LONG x = screen.cx >= f.cx ? (screen.cx - f.cx) / 2 : 0;
  // y counts from the bottom, so keeping the top edge makes it negative: a dialog 500 high on a
  // screen of 480 has y = -20, and its top is at -20 + 500 = 480.
  const LONG y = screen.cy >= f.cy ? (screen.cy - f.cy) / 2 : screen.cy - f.cy;
  return f.x == x && f.y == y;
}

CellCanvas too_small_screen(int columns, int rows, int needColumns, int needRows) {
  CellCanvas screen(columns, rows, Cell{U' ', TEXT_COLOUR, DIALOG_COLOUR, ATTR_NONE});
  const std::string lines[] = {
      "Please enlarge the terminal",
      "to at least " + std::to_string(needColumns) + " x " + std::to_string(needRows),
      "(now " + std::to_string(columns) + " x " + std::to_string(rows) + ")",
  };
  // Three lines around the middle: 24 rows give rows 11 to 13. On fewer than three rows the canvas
  // drops what does not fit.
  const int top = std::max(0, rows / 2 - 1);
  for (int i = 0; i < 3; ++i) {
    const std::u32string text = decode_cp850(lines[i]);
    const int length = std::min(static_cast<int>(text.size()), columns);
    screen.put_text(std::max(0, (columns - length) / 2), top + i, text, length, TEXT_COLOUR,
                    ATTR_BOLD);
  }
  return screen;
}

}  // namespace

ScreenRect control_cells(const Control& control, LONG windowHeight) {
  const Rect& r = control.rect;
  const Span columns = covered_cells(r.x, r.cx, CELL_WIDTH);
  if (is_one_row(control)) {
    // The line that picks the row, counted from the window's bottom: a combination box's field is
    // at the top of its rectangle, so half a cell below the upper edge; for the others it is the
    // middle.
    const LONG top = control.controlClass == ControlClass::ComboBox ? r.y + r.cy - CELL_HEIGHT / 2
                                                                    : r.y + r.cy / 2;
    return {columns.first, cell_row(top, windowHeight), columns.count, 1};
  }
  // Rows from the window's top edge, as cell_row counts them.
  const Span rows = covered_cells(windowHeight - (r.y + r.cy), r.cy, CELL_HEIGHT);
  // In a window 200 high, a control with y 150 and height 30 starts at 200 - 180 = 20 pixels from
  // the top.
  return {columns.first, rows.first, columns.count, rows.count};
}

std::vector<std::u32string> static_lines(std::u32string_view text, int width, bool wordBreak) {
  if (width <= 0) return {};
  const auto limit = static_cast<std::size_t>(width);
  auto lines = break_lines(text, wordBreak,
                           [&](std::u32string_view rest) { return std::min(rest.size(), limit); });
  // Without word breaking a line shows as much as fits.
  for (auto& line : lines)
    if (line.size() > limit) line.resize(limit);
  return lines;
}

CellCanvas compose_screen(const Desktop& desktop, ViewState& view, const CellMetrics& metrics,
                          int columns, int rows, ScreenLayout& layout) {
  layout = ScreenLayout{};
  int needColumns = 0, needRows = 0;
  for (const Dialog* dialog : desktop.stack) {
    if (dialog->minimized) continue;
    // decorated_cells has already dropped decorations that do not fit, so the size asked for is
    // the least the dialog can be shown in.
    const ScreenRect cells = decorated_cells(*dialog, columns, rows);
    needColumns = std::max(needColumns, cells.width);
    needRows = std::max(needRows, cells.height);
  }
  // Past this point every open dialog fits, and the clamps below rely on it: std::clamp needs a
  // lower bound not above the upper one.
  if (needColumns > columns || needRows > rows) {
    layout.tooSmall = true;
    return too_small_screen(columns, rows, needColumns, needRows);
  }
  CellCanvas screen(columns, rows, Cell{U' ', TEXT_COLOUR, DESKTOP_COLOUR, ATTR_NONE});
  const LONG screenHeight = static_cast<LONG>(rows) * CELL_HEIGHT;
  for (const StackedDialog& entry : stacked_dialogs(desktop)) {
    const Dialog& dialog = *entry.dialog;
    const bool waiting = entry.waiting;
    DialogPlace place;
    place.hwnd = dialog.hwnd;
    if (entry.minimizedSlot) {
      draw_minimized(screen, dialog, place, *entry.minimizedSlot);
      layout.dialogs.push_back(std::move(place));
      continue;
    }
    const ScreenRect cells = decorated_cells(dialog, columns, rows);
    const Decorations d = decorations_of(dialog, columns, rows);
    // At its place on the screen, moved inside the terminal when the terminal
    // became smaller than the place the program chose; a dialog the program
    // centred on the screen it was given stays centred after a resize.
    int column = std::clamp(cell_column(dialog.frame.x) - d.left, 0, columns - cells.width);
    // frame.y + frame.cy - 1 is the dialog's topmost pixel line. Taking d.top off puts the
    // decorations above it, so the dialog's own cells stay where the program placed them.
    int row = std::clamp(cell_row(dialog.frame.y + dialog.frame.cy - 1, screenHeight) - d.top, 0,
                         rows - cells.height);
    if (resized(desktop, columns, rows) && centred_on(dialog, desktop.screen)) {
      column = (columns - cells.width) / 2;
      row = (rows - cells.height) / 2;
    }
    place.rect = ScreenRect{column, row, cells.width, cells.height};
    std::optional<ScreenPoint> caret;
    const CellCanvas part = compose_dialog(dialog, d, view, metrics, place, caret, waiting);
    blit(screen, part, column, row);
    if (waiting) layout.caret = caret;
    layout.dialogs.push_back(std::move(place));
  }
  // Needs every dialog's place, and must run before the popup, whose cells it could otherwise
  // clear.
  clear_cut_buttons(screen, desktop, layout);
  draw_popup(screen, desktop, view, layout);
  if (layout.popup) layout.caret.reset();
  return screen;
}

}  // namespace korvi::platform::tui

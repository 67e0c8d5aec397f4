#include "platform/tui/dialog_view.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/presentation/control_text.h"
#include "platform/presentation/icon_pixels.h"
#include "platform/presentation/line_breaking.h"
#include "platform/presentation/paint_order.h"
#include "platform/presentation/scroll_position.h"
#include "platform/tui/cp850.h"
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
constexpr int MARKER_WIDTH = 3;      // "[≡]", "[_]"
constexpr int MINIMIZED_WIDTH = 24;  // the bar of a minimized dialog
// A static this much taller than one row keeps several rows.
constexpr LONG ONE_ROW_LIMIT = CELL_HEIGHT * 3 / 2;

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
  if (size <= 0) return {static_cast<int>(from / cell), 0};
  LONG first = -1, last = -1;
  for (LONG c = from / cell; c * cell < from + size; ++c) {
    const LONG covered = std::min(from + size, (c + 1) * cell) - std::max(from, c * cell);
    const bool startsInside = from > c * cell;
    if (covered * 2 < cell || (covered * 2 == cell && !startsInside)) continue;
    if (first < 0) first = c;
    last = c;
  }
  if (first < 0) return {static_cast<int>((from + size / 2) / cell), 1};
  return {static_cast<int>(first), static_cast<int>(last - first + 1)};
}

bool is_one_row(const Control& control) {
  switch (control.controlClass) {
    case ControlClass::PushButton:
    case ControlClass::EntryField:
    case ControlClass::ComboBox: return true;
    case ControlClass::Static: return control.rect.cy <= ONE_ROW_LIMIT;
    default: return false;
  }
}

CellRect dialog_cells(const Dialog& dialog) {
  return {0, 0, static_cast<int>(ceil_div(dialog.frame.cx, CELL_WIDTH)),
          static_cast<int>(ceil_div(dialog.frame.cy, CELL_HEIGHT))};
}

bool has_title_bar(const Dialog& dialog) { return (dialog.frameFlags & FCF_TITLEBAR) != 0; }

// ---- Controls --------------------------------------------------------------

// A message box's text wraps when the box is as wide as the screen; the free
// rows above it (below the title bar) take the lines that would be lost.
CellRect message_rows(const Control& control, const CellRect& rect) {
  constexpr int FIRST_FREE_ROW = 1;  // below the title bar
  const auto lines = static_lines(decode_cp850(control.text), rect.width, true);
  const int extra =
      std::min(static_cast<int>(lines.size()) - rect.height, rect.row - FIRST_FREE_ROW);
  if (extra <= 0) return rect;
  return {rect.column, rect.row - extra, rect.width, rect.height + extra};
}

void draw_static_text(CellCanvas& canvas, const Control& control, const CellRect& rect) {
  const bool wordBreak = (control.style & DT_WORDBREAK) != 0;
  auto lines = static_lines(decode_cp850(control.text), rect.width, wordBreak || rect.height > 1);
  if (lines.size() > static_cast<std::size_t>(rect.height))
    lines.resize(static_cast<std::size_t>(rect.height));
  int row = rect.row;
  if (control.style & DT_VCENTER) row += (rect.height - static_cast<int>(lines.size())) / 2;
  const LONG colour = control.enabled ? TEXT_COLOUR : DISABLED_TEXT_COLOUR;
  for (const auto& line : lines) {
    const int length = std::min(static_cast<int>(line.size()), rect.width);
    int column = rect.column;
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
  if (transparent * QUARTERS > TRANSPARENT_QUARTERS * area) return std::nullopt;
  return static_cast<LONG>(std::max_element(std::begin(counts), std::end(counts)) -
                           std::begin(counts));
}

// The icon in the cells of `rect`, each cell an upper and a lower half
// (U+2580 with the upper colour in front): the picture drawn small.
void draw_icon(CellCanvas& canvas, const IconResource& icon, const CellRect& rect) {
  const int halves = rect.height * HALVES_PER_CELL;
  auto block = [&](int c, int half) {
    return icon_block_colour(icon, c * ICON_SIZE / rect.width, (c + 1) * ICON_SIZE / rect.width,
                             half * ICON_SIZE / halves, (half + 1) * ICON_SIZE / halves);
  };
  for (int r = 0; r < rect.height; ++r) {
    for (int c = 0; c < rect.width; ++c) {
      Cell cell = canvas.at(rect.column + c, rect.row + r);
      const auto upper = block(c, HALVES_PER_CELL * r);
      const auto lower = block(c, HALVES_PER_CELL * r + 1);
      if (!upper && !lower) continue;
      // One half see-through: that half keeps the dialog's colour behind it.
      cell.glyph = upper ? UPPER_HALF : LOWER_HALF;
      cell.foreground = upper ? *upper : *lower;
      if (upper && lower) cell.background = *lower;
      cell.attributes = ATTR_NONE;
      canvas.set(rect.column + c, rect.row + r, cell);
    }
  }
}

void draw_icon_static(CellCanvas& canvas, const Control& control, const CellRect& rect) {
  if ((control.style & SS_KIND_MASK) == SS_SYSICON) {
    canvas.put_text(
        rect.column + std::max(0, (rect.width - static_cast<int>(WARNING_PICTURE.size())) / 2),
        rect.row + (rect.height - 1) / 2, WARNING_PICTURE, rect.width, CLR_RED, ATTR_BOLD);
    return;
  }
  if (control.iconImage != nullptr) draw_icon(canvas, *control.iconImage, rect);
}

void draw_push_button(CellCanvas& canvas, const Control& control, const CellRect& rect,
                      bool focused, bool isDefault, bool roundWhenDisabled) {
  const ButtonLabel label = button_label(control.text);
  const std::u32string text = decode_cp850(label.text);
  const int inner = std::max(rect.width - 2, 0);
  const int length = std::min(static_cast<int>(text.size()), inner);
  const int start = rect.column + 1 + (inner - length) / 2;
  unsigned attributes = isDefault ? ATTR_BOLD : ATTR_NONE;
  if (focused) attributes |= ATTR_REVERSE;
  const LONG colour = !control.enabled ? DISABLED_TEXT_COLOUR
                      : isDefault      ? DEFAULT_BUTTON_COLOUR
                                       : TEXT_COLOUR;
  for (int c = rect.column; c < rect.column + rect.width; ++c)
    canvas.put_glyph(c, rect.row, U' ', colour, attributes);
  const bool round = roundWhenDisabled && !control.enabled;
  const char32_t left = focused ? FOCUS_LEFT : (round ? U'(' : U'[');
  const char32_t right = focused ? FOCUS_RIGHT : (round ? U')' : U']');
  canvas.put_glyph(rect.column, rect.row, left, colour, attributes);
  canvas.put_glyph(rect.column + rect.width - 1, rect.row, right, colour, attributes);
  canvas.put_text(start, rect.row, text, length, colour, attributes);
  if (control.enabled && label.mnemonic < static_cast<std::size_t>(length))
    canvas.put_glyph(start + static_cast<int>(label.mnemonic), rect.row, text[label.mnemonic],
                     MNEMONIC_COLOUR, attributes | ATTR_UNDERLINE);
}

// The caret stays in view: the text scrolls only when the caret would leave
// the field, one cell kept free at the right for the caret behind the text.
std::size_t entry_scroll(const Control& control, int width, std::size_t previous) {
  const auto shown = static_cast<std::size_t>(std::max(width - 1, 1));
  return keep_in_view(previous, control.caret, shown + 1);
}

void draw_entry_field(CellCanvas& canvas, const Control& control, const CellRect& rect,
                      bool focused, std::optional<CellPosition>& caret, int originColumn,
                      int originRow, ViewState& view) {
  canvas.fill(rect.column, rect.row, rect.width, 1, FIELD_COLOUR);
  std::size_t& scroll = view.entryScroll[control.hwnd];
  scroll = entry_scroll(control, rect.width, scroll);
  const std::u32string text = decode_cp850(control.text);
  const std::u32string_view shown =
      scroll < text.size() ? std::u32string_view(text).substr(scroll) : U"";
  for (int c = 0; c < rect.width; ++c)
    canvas.put_glyph(rect.column + c, rect.row,
                     c < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(c)] : U' ',
                     TEXT_COLOUR, ATTR_UNDERLINE);
  if (focused)
    caret = CellPosition{originColumn + rect.column + static_cast<int>(control.caret - scroll),
                         originRow + rect.row};
}

void draw_vertical_scroll_bar(CellCanvas& canvas, int column, int row, int height, std::size_t top,
                              std::size_t lines, std::size_t shown) {
  canvas.put_glyph(column, row, ARROW_UP, TEXT_COLOUR);
  canvas.put_glyph(column, row + height - 1, ARROW_DOWN, TEXT_COLOUR);
  const int track = height - 2;
  if (track <= 0) return;
  const std::size_t last = lines > shown ? lines - shown : 0;
  const int thumb =
      last == 0 ? 0 : static_cast<int>(top * static_cast<std::size_t>(track - 1) / last);
  for (int r = 0; r < track; ++r)
    canvas.put_glyph(column, row + 1 + r, r == thumb ? SCROLL_THUMB : SCROLL_TRACK,
                     DISABLED_TEXT_COLOUR);
}

void draw_horizontal_scroll_bar(CellCanvas& canvas, int column, int row, int width,
                                std::size_t offset, std::size_t longest, std::size_t shown) {
  canvas.put_glyph(column, row, ARROW_LEFT, TEXT_COLOUR);
  canvas.put_glyph(column + width - 1, row, ARROW_RIGHT, TEXT_COLOUR);
  const int track = width - 2;
  if (track <= 0) return;
  const std::size_t last = longest > shown ? longest - shown : 0;
  const int thumb =
      last == 0
          ? 0
          : static_cast<int>(std::min(offset, last) * static_cast<std::size_t>(track - 1) / last);
  for (int c = 0; c < track; ++c)
    canvas.put_glyph(column + 1 + c, row, c == thumb ? SCROLL_THUMB : SCROLL_TRACK,
                     DISABLED_TEXT_COLOUR);
}

void draw_list_box(CellCanvas& canvas, const Control& control, const CellRect& rect, bool focused,
                   ViewState& view) {
  canvas.fill(rect.column, rect.row, rect.width, rect.height, FIELD_COLOUR);
  ListView& list = view.lists[control.hwnd];
  follow_program_top(control.topIndex, list.programTop, list.top);
  const int rows = list_rows(control, rect);
  list.top = clamp_top_line(list.top, control.items.size(), rows);
  const bool verticalBar =
      control.items.size() > static_cast<std::size_t>(rows) && rect.height >= 2;
  const int textWidth = rect.width - (verticalBar ? 1 : 0);
  std::size_t longest = 0;
  for (const auto& item : control.items) longest = std::max(longest, item.size());
  for (int r = 0; r < rows; ++r) {
    const std::size_t index = list.top + static_cast<std::size_t>(r);
    if (index >= control.items.size()) break;
    const std::u32string line = decode_cp850(control.items[index]);
    const std::u32string_view shown =
        list.column < line.size() ? std::u32string_view(line).substr(list.column) : U"";
    const bool selected = index == control.selection;
    const unsigned attributes = selected && focused ? ATTR_REVERSE
                                : selected          ? ATTR_UNDERLINE
                                                    : ATTR_NONE;
    for (int c = 0; c < textWidth; ++c)
      canvas.put_glyph(
          rect.column + c, rect.row + r,
          c < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(c)] : U' ',
          TEXT_COLOUR, attributes);
  }
  if (verticalBar)
    draw_vertical_scroll_bar(canvas, rect.column + rect.width - 1, rect.row, rows, list.top,
                             control.items.size(), static_cast<std::size_t>(rows));
  if ((control.style & LS_HORZSCROLL) && rows < rect.height)
    draw_horizontal_scroll_bar(canvas, rect.column, rect.row + rect.height - 1, textWidth,
                               list.column, longest, static_cast<std::size_t>(textWidth));
}

void draw_combo_box(CellCanvas& canvas, const Control& control, const CellRect& rect,
                    bool focused) {
  canvas.fill(rect.column, rect.row, rect.width, 1, FIELD_COLOUR);
  const std::u32string text = control.selection < control.items.size()
                                  ? decode_cp850(control.items[control.selection])
                                  : U"";
  const unsigned attributes = focused ? ATTR_REVERSE : ATTR_NONE;
  for (int c = 0; c < rect.width - 1; ++c)
    canvas.put_glyph(rect.column + c, rect.row,
                     c < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(c)] : U' ',
                     TEXT_COLOUR, attributes);
  canvas.put_glyph(rect.column + rect.width - 1, rect.row, ARROW_DOWN, TEXT_COLOUR);
}

// ---- Frame -------------------------------------------------------------------

void draw_dialog_border(CellCanvas& canvas, const CellRect& rect) {
  const int right = rect.column + rect.width - 1, bottom = rect.row + rect.height - 1;
  for (int c = rect.column + 1; c < right; ++c) {
    canvas.put_glyph(c, rect.row, DOUBLE_HORIZONTAL, TEXT_COLOUR);
    canvas.put_glyph(c, bottom, DOUBLE_HORIZONTAL, TEXT_COLOUR);
  }
  for (int r = rect.row + 1; r < bottom; ++r) {
    canvas.put_glyph(rect.column, r, DOUBLE_VERTICAL, TEXT_COLOUR);
    canvas.put_glyph(right, r, DOUBLE_VERTICAL, TEXT_COLOUR);
  }
  canvas.put_glyph(rect.column, rect.row, DOUBLE_TOP_LEFT, TEXT_COLOUR);
  canvas.put_glyph(right, rect.row, DOUBLE_TOP_RIGHT, TEXT_COLOUR);
  canvas.put_glyph(rect.column, bottom, DOUBLE_BOTTOM_LEFT, TEXT_COLOUR);
  canvas.put_glyph(right, bottom, DOUBLE_BOTTOM_RIGHT, TEXT_COLOUR);
}

void draw_title_bar(CellCanvas& canvas, const Dialog& dialog, const CellRect& rect,
                    DialogPlace& place, int originColumn, int originRow) {
  const int row = rect.row;
  canvas.fill(rect.column, row, rect.width, 1, TITLE_COLOUR);
  int left = rect.column;
  int right = rect.column + rect.width;
  if (dialog.frameFlags & FCF_SYSMENU) {
    canvas.put_text(left, row, U"[ ]", MARKER_WIDTH, TITLE_TEXT_COLOUR);
    canvas.put_glyph(left + 1, row, SYSTEM_MENU_GLYPH, TITLE_TEXT_COLOUR);
    place.systemMenuMarker = CellRect{originColumn + left, originRow + row, MARKER_WIDTH, 1};
    left += MARKER_WIDTH;
  }
  if (dialog.frameFlags & FCF_MINBUTTON) {
    right -= MARKER_WIDTH;
    canvas.put_text(right, row, U"[ ]", MARKER_WIDTH, TITLE_TEXT_COLOUR);
    canvas.put_glyph(right + 1, row, MINIMIZE_GLYPH, TITLE_TEXT_COLOUR);
    place.minimizeButton = CellRect{originColumn + right, originRow + row, MARKER_WIDTH, 1};
  }
  const std::u32string caption = decode_cp850(dialog.caption);
  const int width = right - left;
  const int length = std::min(static_cast<int>(caption.size()), width);
  canvas.put_text(left + (width - length) / 2, row, caption, length, TITLE_TEXT_COLOUR, ATTR_BOLD);
}

void draw_control(CellCanvas& canvas, const Dialog& dialog, std::size_t index, const CellRect& rect,
                  ViewState& view, std::optional<CellPosition>& caret, int originColumn,
                  int originRow, bool waiting) {
  const Control& control = dialog.controls[index];
  const bool focused = shows_focus(dialog, index, waiting);
  switch (control.controlClass) {
    case ControlClass::Frame: return;
    case ControlClass::Static:
      if (is_icon(control))
        draw_icon_static(canvas, control, rect);
      else if ((control.style & SS_KIND_MASK) == SS_TEXT)
        draw_static_text(
            canvas, control,
            dialog.kind == DialogKind::MessageBox ? message_rows(control, rect) : rect);
      return;
    case ControlClass::PushButton:
      draw_push_button(canvas, control, rect, focused, is_default_button(dialog, control),
                       view.disabledInRoundBrackets);
      return;
    case ControlClass::EntryField:
      draw_entry_field(canvas, control, rect, focused, caret, originColumn, originRow, view);
      return;
    case ControlClass::ListBox: draw_list_box(canvas, control, rect, focused, view); return;
    case ControlClass::ComboBox: draw_combo_box(canvas, control, rect, focused); return;
  }
}

// ---- Composition ---------------------------------------------------------------

void blit(CellCanvas& screen, const CellCanvas& part, int column, int row) {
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
  bool titleOutside = false;
};

Decorations decorations_of(const Dialog& dialog, int columns, int rows) {
  Decorations d;
  if (has_dialog_border(dialog)) d.left = d.top = d.right = d.bottom = 1;
  if (has_title_bar(dialog)) {
    for (const Control& control : dialog.controls) {
      if (!control.visible || control.controlClass == ControlClass::Frame) continue;
      const CellRect rect = control_cells(control, dialog.frame.cy);
      if (rect.row <= 0 && rect.height > 0 && rect.width > 0) d.titleOutside = true;
    }
    if (d.titleOutside) ++d.top;
  }
  const CellRect inner = dialog_cells(dialog);
  auto fits = [&] {
    return inner.width + d.left + d.right <= columns && inner.height + d.top + d.bottom <= rows;
  };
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

CellRect decorated_cells(const Dialog& dialog, int columns, int rows) {
  const CellRect inner = dialog_cells(dialog);
  const Decorations d = decorations_of(dialog, columns, rows);
  return {0, 0, inner.width + d.left + d.right, inner.height + d.top + d.bottom};
}

// Composes the dialog with its decorations; place.rect is where it stands.
CellCanvas compose_dialog(const Dialog& dialog, const Decorations& d, ViewState& view,
                          DialogPlace& place, std::optional<CellPosition>& caret, bool waiting) {
  const CellRect inner = dialog_cells(dialog);
  const Cell blank{U' ', TEXT_COLOUR, DIALOG_COLOUR, ATTR_NONE};
  CellCanvas canvas(inner.width, inner.height, blank);
  for (const DrawOp& op : dialog.drawing) rasterise(op, dialog.frame.cy, canvas);
  const int originColumn = place.rect.column + d.left;
  const int originRow = place.rect.row + d.top;
  for (std::size_t i : painting_order(dialog)) {
    const Control& control = dialog.controls[i];
    const CellRect rect = control_cells(control, dialog.frame.cy);
    if (rect.width <= 0 || rect.height <= 0) continue;
    draw_control(canvas, dialog, i, rect, view, caret, originColumn, originRow, waiting);
    place.controls.push_back(
        {i, CellRect{originColumn + rect.column, originRow + rect.row, rect.width, rect.height}});
  }
  CellCanvas whole(inner.width + d.left + d.right, inner.height + d.top + d.bottom, blank);
  blit(whole, canvas, d.left, d.top);
  if (has_dialog_border(dialog))
    draw_dialog_border(whole, CellRect{0, 0, whole.columns(), whole.rows()});
  if (has_title_bar(dialog)) {
    const int inset = has_dialog_border(dialog) && (d.titleOutside || d.left > 0) ? 1 : 0;
    draw_title_bar(whole, dialog, CellRect{inset, inset, whole.columns() - 2 * inset, 1}, place,
                   place.rect.column, place.rect.row);
  }
  return whole;
}

void draw_minimized(CellCanvas& screen, const Dialog& dialog, DialogPlace& place, int slot) {
  const int row = screen.rows() - 1;
  const int column = slot * (MINIMIZED_WIDTH + 1);
  place.rect = CellRect{column, row, MINIMIZED_WIDTH, 1};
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
  if (label.size() > static_cast<std::size_t>(MINIMIZED_WIDTH - 1))
    label.resize(MINIMIZED_WIDTH - 1);
  label += U"]";
  screen.put_text(column, row, label, MINIMIZED_WIDTH, TITLE_TEXT_COLOUR, ATTR_BOLD);
}

void draw_popup(CellCanvas& screen, const Desktop& desktop, const ViewState& view,
                ScreenLayout& layout) {
  const Popup& popup = view.popup;
  if (popup.kind == PopupKind::None || layout.dialogs.empty()) return;
  const Dialog& dialog = *waiting_dialog(desktop);
  CellRect anchor;
  const DialogPlace& place = layout.dialogs.back();
  // A drop-down list opens only under its box on the screen.
  bool anchored = popup.kind == PopupKind::SystemMenu;
  if (popup.kind == PopupKind::SystemMenu) {
    anchor = place.systemMenuMarker.value_or(CellRect{place.rect.column, place.rect.row, 1, 1});
  } else {
    for (const ControlPlace& control : place.controls) {
      if (dialog.controls[control.index].hwnd != popup.owner) continue;
      anchor = CellRect{control.rect.column, control.rect.row, control.rect.width, 1};
      anchored = true;
    }
  }
  std::vector<std::u32string> lines;
  if (anchored)
    for (const std::string& line : menu_lines(dialog, popup)) lines.push_back(decode_cp850(line));
  int width = anchor.width;
  for (const auto& line : lines) width = std::max(width, static_cast<int>(line.size()) + 2);
  const int height = menu_rows(lines.size(), screen.rows() - anchor.row - 1);
  const CellRect rect{anchor.column, anchor.row + 1, width, height};
  screen.fill(rect.column, rect.row, rect.width, rect.height, FIELD_COLOUR);
  const std::size_t first = first_shown_line(popup.selected, static_cast<std::size_t>(height));
  for (int r = 0; r < height; ++r) {
    const std::size_t index = first + static_cast<std::size_t>(r);
    if (index >= lines.size()) break;
    const unsigned attributes = index == popup.selected ? ATTR_REVERSE : ATTR_NONE;
    for (int c = 0; c < width; ++c)
      screen.put_glyph(rect.column + c, rect.row + r, U' ', TEXT_COLOUR, attributes);
    screen.put_text(rect.column + 1, rect.row + r, lines[index], width - 1, TEXT_COLOUR,
                    attributes);
  }
  layout.popup = PopupPlace{rect};
}

// A push button of a dialog below that a dialog above covers in part shows
// nothing of itself: a lone bracket at the upper dialog's edge reads as a
// stray mark, not as a button.
void clear_cut_buttons(CellCanvas& screen, const Desktop& desktop, const ScreenLayout& layout) {
  for (std::size_t i = 0; i + 1 < layout.dialogs.size(); ++i) {
    if (layout.dialogs[i].minimized) continue;
    const Dialog& dialog = *desktop.stack[i];
    for (const ControlPlace& place : layout.dialogs[i].controls) {
      if (dialog.controls[place.index].controlClass != ControlClass::PushButton) continue;
      const CellRect& r = place.rect;
      auto covered = [&](int column, int row) {
        for (std::size_t above = i + 1; above < layout.dialogs.size(); ++above) {
          if (!layout.dialogs[above].minimized && layout.dialogs[above].rect.contains(column, row))
            return true;
        }
        return false;
      };
      bool cut = false;
      for (int row = r.row; row < r.row + r.height && !cut; ++row)
        for (int column = r.column; column < r.column + r.width; ++column)
          cut = cut || covered(column, row);
      if (!cut) continue;
      for (int row = r.row; row < r.row + r.height; ++row)
        for (int column = r.column; column < r.column + r.width; ++column)
          if (!covered(column, row)) screen.fill(column, row, 1, 1, DIALOG_COLOUR);
    }
  }
}

CellCanvas too_small_screen(int columns, int rows, int needColumns, int needRows) {
  CellCanvas screen(columns, rows, Cell{U' ', TEXT_COLOUR, DIALOG_COLOUR, ATTR_NONE});
  const std::string lines[] = {
      "Please enlarge the terminal",
      "to at least " + std::to_string(needColumns) + " x " + std::to_string(needRows),
      "(now " + std::to_string(columns) + " x " + std::to_string(rows) + ")",
  };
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

CellRect control_cells(const Control& control, LONG windowHeight) {
  const Rect& r = control.rect;
  const Span columns = covered_cells(r.x, r.cx, CELL_WIDTH);
  if (is_one_row(control)) {
    const LONG top = control.controlClass == ControlClass::ComboBox ? r.y + r.cy - CELL_HEIGHT / 2
                                                                    : r.y + r.cy / 2;
    return {columns.first, cell_row(top, windowHeight), columns.count, 1};
  }
  // Rows from the window's top edge, as cell_row counts them.
  const Span rows = covered_cells(windowHeight - (r.y + r.cy), r.cy, CELL_HEIGHT);
  return {columns.first, rows.first, columns.count, rows.count};
}

int list_rows(const Control& control, const CellRect& rect) {
  const bool horizontalBar = (control.style & LS_HORZSCROLL) && rect.height >= 2;
  return rect.height - (horizontalBar ? 1 : 0);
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

CellCanvas compose_screen(const Desktop& desktop, ViewState& view, int columns, int rows,
                          ScreenLayout& layout) {
  layout = ScreenLayout{};
  int needColumns = 0, needRows = 0;
  for (const Dialog* dialog : desktop.stack) {
    if (dialog->minimized) continue;
    const CellRect cells = decorated_cells(*dialog, columns, rows);
    needColumns = std::max(needColumns, cells.width);
    needRows = std::max(needRows, cells.height);
  }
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
    const CellRect cells = decorated_cells(dialog, columns, rows);
    const Decorations d = decorations_of(dialog, columns, rows);
    // At its place on the screen, moved inside the terminal when the terminal
    // became smaller than the place the program chose.
    const int column = std::clamp(cell_column(dialog.frame.x) - d.left, 0, columns - cells.width);
    const int row = std::clamp(cell_row(dialog.frame.y + dialog.frame.cy - 1, screenHeight) - d.top,
                               0, rows - cells.height);
    place.rect = CellRect{column, row, cells.width, cells.height};
    std::optional<CellPosition> caret;
    const CellCanvas part = compose_dialog(dialog, d, view, place, caret, waiting);
    blit(screen, part, column, row);
    if (waiting) layout.caret = caret;
    layout.dialogs.push_back(std::move(place));
  }
  clear_cut_buttons(screen, desktop, layout);
  draw_popup(screen, desktop, view, layout);
  if (layout.popup) layout.caret.reset();
  return screen;
}

}  // namespace korvi::platform::tui

#include "platform/tui/terminal_screen.h"

#include <climits>
#include <cwchar>

// The wide-character calls of curses (cchar_t, mvadd_wch).
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/tui/cp850.h"
#include "platform/tui/terminal_colours.h"

namespace korvi::platform::tui {
namespace {

// The character itself when the locale can encode it and the terminal shows
// it in one cell, else its ASCII stand-in.
wchar_t displayable(char32_t glyph) {
  const auto wide = static_cast<wchar_t>(glyph);
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  if (std::wcrtomb(bytes, wide, &state) == static_cast<std::size_t>(-1) || wcwidth(wide) != 1)
    return static_cast<wchar_t>(ascii_fallback(glyph));
  return wide;
}

attr_t cell_attributes(unsigned attributes) {
  attr_t result = A_NORMAL;
  if (attributes & ATTR_BOLD) result |= A_BOLD;
  if (attributes & ATTR_UNDERLINE) result |= A_UNDERLINE;
  if (attributes & ATTR_REVERSE) result |= A_REVERSE;
  return result;
}

constexpr char32_t FIRST_BLOCK = 0x2580;
constexpr char32_t LAST_BLOCK = 0x259F;

// Without colours a dark background reads as reverse video, except behind a
// block glyph, which shows its shape itself (the bar), and on the desktop.
bool needs_reverse(const Cell& cell) {
  if (cell.glyph >= FIRST_BLOCK && cell.glyph <= LAST_BLOCK) return false;
  return cell.background != DESKTOP_COLOUR && is_dark(cell.background) != is_dark(DIALOG_COLOUR);
}

}  // namespace

int TerminalScreen::columns() const { return getmaxx(stdscr); }
int TerminalScreen::rows() const { return getmaxy(stdscr); }

int TerminalScreen::pair_for(int foreground, int background) {
  const auto key = std::make_pair(foreground, background);
  if (auto found = pairs_.find(key); found != pairs_.end()) return found->second;
  const int pair = static_cast<int>(pairs_.size()) + 1;
  if (pair >= COLOR_PAIRS) return 0;
  init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
  pairs_.emplace(key, pair);
  return pair;
}

void TerminalScreen::show(const CellCanvas& screen, std::optional<CellPosition> caret) {
  for (int row = 0; row < screen.rows() && row < rows(); ++row) {
    for (int column = 0; column < screen.columns() && column < columns(); ++column) {
      const Cell& cell = screen.at(column, row);
      attr_t attributes = cell_attributes(cell.attributes);
      int pair = 0;
      if (session_.colours()) {
        int foreground = static_cast<int>(terminal_colour(cell.foreground));
        int background = static_cast<int>(terminal_colour(cell.background));
        if (!session_.bright_colours()) {
          // Eight colours: a bright foreground becomes bold, a bright background its base.
          if (foreground >= BASE_COLOURS) attributes |= A_BOLD;
          foreground %= BASE_COLOURS;
          background %= BASE_COLOURS;
        }
        pair = pair_for(foreground, background);
      } else if (needs_reverse(cell)) {
        attributes ^= A_REVERSE;
      }
      const wchar_t text[] = {displayable(cell.glyph), L'\0'};
      cchar_t out;
      setcchar(&out, text, attributes, static_cast<short>(pair), nullptr);
      mvadd_wch(row, column, &out);
    }
  }
  if (caret) {
    curs_set(1);
    move(caret->row, caret->column);
  } else {
    curs_set(0);
  }
  refresh();
}

void TerminalScreen::bell() { beep(); }

void TerminalScreen::invalidate() { clearok(curscr, TRUE); }

}  // namespace korvi::platform::tui

#include "platform/tui/terminal_screen.h"

#include <climits>
#include <cwchar>

// The wide-character calls of curses (cchar_t, mvadd_wch).
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/host/code_page.h"
#include "platform/tui/terminal_colours.h"

namespace korvi::platform::tui {
namespace {

// What a cell's glyph becomes on the terminal: the character itself, a
// line-drawing character of the terminal's own (ACS), or an ASCII stand-in;
// with colours, an icon's half block becomes a whole cell of its colour.
struct TerminalGlyph {
  wchar_t character = L' ';
  attr_t attributes = A_NORMAL;  // A_ALTCHARSET for a line-drawing character
  bool foregroundAsBackground = false;
};

bool locale_shows(wchar_t wide) {
  std::mbstate_t state{};
  char bytes[MB_LEN_MAX];
  return std::wcrtomb(bytes, wide, &state) != static_cast<std::size_t>(-1) && wcwidth(wide) == 1;
}

constexpr char32_t UPPER_HALF_BLOCK = 0x2580;
constexpr char32_t LOWER_HALF_BLOCK = 0x2584;
constexpr char32_t FULL_BLOCK = 0x2588;
constexpr char32_t LEFT_ONE_EIGHTH = 0x258F;

// The ACS character for a glyph, as curses maps it for this terminal; zero
// when there is none.
chtype line_drawing(char32_t glyph) {
  switch (glyph) {
    case 0x2500:
    case 0x2501:
    case 0x2550: return ACS_HLINE;
    case 0x2502:
    case 0x2503:
    case 0x2551: return ACS_VLINE;
    case 0x250C:
    case 0x2554: return ACS_ULCORNER;
    case 0x2510:
    case 0x2557: return ACS_URCORNER;
    case 0x2514:
    case 0x255A: return ACS_LLCORNER;
    case 0x2518:
    case 0x255D: return ACS_LRCORNER;
    case 0x251C:
    case 0x2560: return ACS_LTEE;
    case 0x2524:
    case 0x2563: return ACS_RTEE;
    case 0x252C:
    case 0x2566: return ACS_TTEE;
    case 0x2534:
    case 0x2569: return ACS_BTEE;
    case 0x253C:
    case 0x256C: return ACS_PLUS;
    case 0x25B2: return ACS_UARROW;
    case 0x25BC: return ACS_DARROW;
    case 0x25C4: return ACS_LARROW;
    case 0x25BA: return ACS_RARROW;
    case FULL_BLOCK: return ACS_BLOCK;
    case 0x2591:
    case 0x2592:
    case 0x2593: return ACS_CKBOARD;
    case 0x00B0: return ACS_DEGREE;
    case 0x00B1: return ACS_PLMINUS;
    case 0x00A3: return ACS_STERLING;
    case 0x00B7: return ACS_BULLET;
    default: break;
  }
  // The progress bar's eighths: its last cell shows whole, as in ASCII.
  if (glyph > FULL_BLOCK && glyph <= LEFT_ONE_EIGHTH) return ACS_BLOCK;
  return 0;
}

TerminalGlyph terminal_glyph(char32_t glyph, bool colours) {
  const auto wide = static_cast<wchar_t>(glyph);
  if (locale_shows(wide)) return {wide};
  if (colours && (glyph == UPPER_HALF_BLOCK || glyph == LOWER_HALF_BLOCK))
    return {L' ', A_NORMAL, true};
  // Only where the terminal has the character: curses puts its own ASCII
  // guess in the others, which ascii_fallback makes distinct on purpose.
  if (const chtype acs = line_drawing(glyph); (acs & A_ALTCHARSET) != 0)
    return {static_cast<wchar_t>(acs & A_CHARTEXT), acs & A_ATTRIBUTES};
  return {static_cast<wchar_t>(ascii_fallback(glyph))};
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
  init_pair(static_cast<short>(pair), static_cast<short>(foreground),
            static_cast<short>(background));
  pairs_.emplace(key, pair);
  return pair;
}

void TerminalScreen::show(const CellCanvas& screen, std::optional<ScreenPoint> caret) {
  for (int row = 0; row < screen.rows() && row < rows(); ++row) {
    for (int column = 0; column < screen.columns() && column < columns(); ++column) {
      const Cell& cell = screen.at(column, row);
      attr_t attributes = cell_attributes(cell.attributes);
      const TerminalGlyph glyph = terminal_glyph(cell.glyph, session_.colours());
      attributes |= glyph.attributes;
      int pair = 0;
      if (session_.colours()) {
        int foreground = static_cast<int>(terminal_colour(cell.foreground));
        int background = static_cast<int>(
            terminal_colour(glyph.foregroundAsBackground ? cell.foreground : cell.background));
        if (!session_.bright_colours()) {
          // Eight colours: a bright foreground becomes bold, a bright background its base.
          if (foreground >= BASE_COLOURS) attributes |= A_BOLD;
          foreground %= BASE_COLOURS;
          background %= BASE_COLOURS;
        }
        pair = pair_for(foreground, background);
      } else {
        if (needs_reverse(cell)) attributes ^= A_REVERSE;
        // Grey text (a disabled control) is dim where the terminal can show it.
        if (cell.foreground == DISABLED_TEXT_COLOUR && session_.dims()) attributes |= A_DIM;
      }
      const wchar_t text[] = {glyph.character, L'\0'};
      cchar_t out;
      setcchar(&out, text, attributes, static_cast<short>(pair), nullptr);
      mvadd_wch(row, column, &out);
    }
  }
  if (caret) {
    curs_set(1);
    move(caret->y, caret->x);
  } else {
    curs_set(0);
  }
  refresh();
}

void TerminalScreen::bell() { beep(); }

void TerminalScreen::invalidate() { clearok(curscr, TRUE); }

}  // namespace korvi::platform::tui

#include "platform/tui/cp850.h"

#include <cstddef>

namespace korvi::platform::tui {
namespace {

constexpr unsigned char FIRST_PRINTABLE = 0x20;

// ASCII letters for U+00C0..U+00FF, accents dropped ('?' where none fits).
constexpr std::string_view LATIN1_LETTERS =
    "AAAAAAACEEEEIIII"   // C0
    "DNOOOOOxOUUUUYTs"   // D0
    "aaaaaaaceeeeiiii"   // E0
    "dnooooo/ouuuuyty";  // F0

constexpr char32_t FIRST_LATIN1_LETTER = 0x00C0;
constexpr char32_t BOX_DRAWING_FIRST = 0x2500;
constexpr char32_t BOX_DRAWING_LAST = 0x257F;
constexpr char32_t BLOCKS_FIRST = 0x2580;
constexpr char32_t BLOCKS_LAST = 0x259F;
constexpr char32_t LAST_ASCII = 0x7E;

char box_drawing_fallback(char32_t c) {
  switch (c) {
    case 0x2500:
    case 0x2501:
    case 0x2550:
    case 0x2504:
    case 0x2508: return '-';
    case 0x2502:
    case 0x2503:
    case 0x2551:
    case 0x2506:
    case 0x250A: return '|';
    case 0x2571: return '/';
    case 0x2572: return '\\';
    default: return '+';
  }
}

}  // namespace

char ascii_fallback(char32_t c) {
  if (c <= LAST_ASCII) return c < FIRST_PRINTABLE ? ' ' : static_cast<char>(c);
  if (c >= FIRST_LATIN1_LETTER && c < FIRST_LATIN1_LETTER + LATIN1_LETTERS.size())
    return LATIN1_LETTERS[c - FIRST_LATIN1_LETTER];
  if (c >= BOX_DRAWING_FIRST && c <= BOX_DRAWING_LAST) return box_drawing_fallback(c);
  switch (c) {
    case 0x00A0: return ' ';
    case 0x00AB: return '<';
    case 0x00BB: return '>';
    case 0x25BA: return '>';
    case 0x25C4: return '<';
    case 0x25B2: return '^';
    case 0x25BC: return 'v';
    case 0x2261: return '=';
    case 0x2591:
    case 0x2592:
    case 0x2593: return ':';  // shades: a scroll bar's track
    default: break;
  }
  // The other blocks (a scroll bar's thumb, the bar's eighths, the icons' halves).
  if (c >= BLOCKS_FIRST && c <= BLOCKS_LAST) return '#';
  return '?';
}

}  // namespace korvi::platform::tui

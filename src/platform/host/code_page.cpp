/*
 * Converts between code page 850 bytes and Unicode, and reduces Unicode characters to ASCII
 * look-alikes. HIGH_HALF serves both directions: decoding indexes it, encoding searches it.
 * Decoding turns control bytes other than line feed into blanks, so encoding the result does not
 * bring them back. ascii_fallback works without the code page and gives one character for any
 * input.
 */
#include "platform/host/code_page.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace korvi::platform {
namespace {

constexpr unsigned char FIRST_HIGH_BYTE = 0x80;
constexpr unsigned char DELETE_BYTE = 0x7F;
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char LINE_FEED = 0x0A;
constexpr char32_t LAST_ASCII = 0x7E;

// Bytes 0x80..0xFF of code page 850.
constexpr std::array<char16_t, 128> HIGH_HALF = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

}  // namespace

char32_t cp850_to_unicode(unsigned char byte) {
  // The table starts at byte 0x80, so 0x81 reads entry 1, U+00FC.
  if (byte >= FIRST_HIGH_BYTE) return HIGH_HALF[static_cast<std::size_t>(byte - FIRST_HIGH_BYTE)];
  // Must stand before the control test, which would turn the line feed into a blank.
  if (byte == LINE_FEED) return U'\n';
  if (byte < FIRST_PRINTABLE || byte == DELETE_BYTE) return U' ';
  return byte;
}

std::u32string decode_cp850(std::string_view text) {
  std::u32string result;
  result.reserve(text.size());
  // One byte gives one code point, so positions in the result match positions in the text.
  for (char c : text) result.push_back(cp850_to_unicode(static_cast<unsigned char>(c)));
  return result;
}

// Control characters get no byte, line feed included, although decoding yields it; a caller that
// wants to keep line ends must treat them apart.
std::optional<char> encode_cp850(char32_t c) {
  if (c >= FIRST_PRINTABLE && c <= LAST_ASCII) return static_cast<char>(c);
  // U+00E9 is found at entry 2 and gives byte 0x82.
  for (std::size_t i = 0; i < HIGH_HALF.size(); ++i)
    if (HIGH_HALF[i] == c) return static_cast<char>(FIRST_HIGH_BYTE + i);
  return std::nullopt;
}

namespace {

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
    // Whatever is not a plain horizontal, vertical or diagonal line becomes a plus, such as the
    // double corner U+2554.
    default: return '+';
  }
}

}  // namespace

char ascii_fallback(char32_t c) {
  // Line feed becomes a blank here as well. 0x7F lies above LAST_ASCII, matches nothing further
  // down and ends as '?'.
  if (c <= LAST_ASCII) return c < FIRST_PRINTABLE ? ' ' : static_cast<char>(c);
  // The string holds 64 letters and so covers U+00C0 to U+00FF. U+00E9 has offset 41, the tenth
  // letter of the third row, which is 'e'.
  if (c >= FIRST_LATIN1_LETTER && c < FIRST_LATIN1_LETTER + LATIN1_LETTERS.size())
    return LATIN1_LETTERS[c - FIRST_LATIN1_LETTER];
  if (c >= BOX_DRAWING_FIRST && c <= BOX_DRAWING_LAST) return box_drawing_fallback(c);
  // The shades U+2591 to U+2593 also lie in the block range tested below, so this switch must run
  // first or a scroll bar's track would look like its thumb.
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

}  // namespace korvi::platform

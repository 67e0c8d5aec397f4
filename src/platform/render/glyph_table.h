// The compiled glyph tables of the dialog font "8.Helv": 11-pixel Helvetica
// bitmaps, regular and bold, one glyph for every code page 850 byte. The
// tables are generated at build time (tools/fontgen) from the X11 100-dpi
// bitmap fonts, so every machine draws the same pixels and no font file is
// read at run time; the program carries them packed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvi::platform::render {

// The tallest glyph cell a table may hold; the generator refuses taller fonts.
inline constexpr int GLYPH_ROWS_MAX = 16;
inline constexpr int CODE_COUNT = 256;

// One glyph: `rows[r]` is row r from the cell's top (the line's ascent
// above the baseline), bit 15 the pixel at x = `left` from the pen.
struct Glyph {
  std::uint8_t advance = 0;  // how far the pen moves, in pixels
  std::int8_t left = 0;      // the first column's offset from the pen
  std::uint16_t rows[GLYPH_ROWS_MAX] = {};
};

struct FontFace {
  // A line is ascent + descent rows: rows 0 .. ascent-1 stand on the
  // baseline, the descent rows hang below it.
  int ascent = 0;
  int descent = 0;
  Glyph glyphs[CODE_COUNT];
};

// A face as the generator writes it, packed, since most of a glyph's cell
// is empty: per code from 0 to 255, five bytes (advance, left as a signed
// byte, first inked row, inked rows, inked columns), then the inked rows'
// pixels, that many columns a row from the left, one bit each from the
// high bit on, the glyph's last byte filled up with zero bits.
struct PackedFace {
  int ascent = 0;
  int descent = 0;
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

extern const PackedFace HELV_REGULAR;
extern const PackedFace HELV_BOLD;

// The faces' tables, unpacked at their first use.
const FontFace& helv_regular();
const FontFace& helv_bold();

}  // namespace korvi::platform::render

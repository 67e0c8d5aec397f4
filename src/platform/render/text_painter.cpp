/*
 * Measures, draws and wraps text by looking up each byte's glyph in a font face and adding up the
 * advances. All three use the same advances without kerning, so a width from text_width matches
 * how far draw_text moves the pen.
 */
#include "platform/render/text_painter.h"

#include <algorithm>

#include "platform/backend/line_breaking.h"

namespace korvi::platform::render {
namespace {

constexpr std::uint16_t LEFTMOST_PIXEL = 0x8000;
constexpr int ROW_BITS = 16;

const Glyph& glyph_of(char byte, const FontFace& face) {
  // Without the cast a byte of 0x80 or more would be a negative index where char is signed.
  return face.glyphs[static_cast<unsigned char>(byte)];
}

}  // namespace

const FontFace& dialog_font(Weight weight) {
  return weight == Weight::Bold ? helv_bold() : helv_regular();
}

int line_height(const FontFace& face) { return face.ascent + face.descent; }

int text_width(std::string_view text, const FontFace& face) {
  return text_advance(text, text.size(), face);
}

int text_advance(std::string_view text, std::size_t count, const FontFace& face) {
  int width = 0;
  for (std::size_t i = 0; i < std::min(count, text.size()); ++i)
    width += glyph_of(text[i], face).advance;
  return width;
}

std::size_t text_index_at(std::string_view text, int x, const FontFace& face) {
  int pen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int advance = glyph_of(text[i], face).advance;
    // The caret goes behind a glyph from its rounded-up middle on: with an advance of 7, offsets 0
    // to 3 answer i and 4 to 6 the next index.
    if (x < pen + advance / 2 + advance % 2) return i;
    pen += advance;
  }
  return text.size();
}

int draw_text(WindowSurface& surface, int x, int top, std::string_view text, const FontFace& face,
              Rgb colour, const ScreenRect& clip) {
  const int rows = line_height(face);
  for (char byte : text) {
    const Glyph& glyph = glyph_of(byte, face);
    for (int r = 0; r < rows; ++r) {
      const std::uint16_t bits = glyph.rows[r];
      if (bits == 0) continue;
      for (int c = 0; c < ROW_BITS; ++c) {
        // The highest bit is the bitmap's leftmost column; glyph.left then shifts the bitmap
        // against the pen.
        if (!(bits & (LEFTMOST_PIXEL >> c))) continue;
        const int px = x + glyph.left + c, py = top + r;
        if (clip.contains(px, py)) surface.set_top_down(px, py, colour);
      }
    }
    x += glyph.advance;
  }
  return x;
}

std::vector<std::string> wrap_text(std::string_view text, int width, bool wordBreak,
                                   const FontFace& face) {
  return break_lines(text, wordBreak, [&](std::string_view rest) {
    std::size_t fit = 0;
    int pen = 0;
    // A glyph that ends exactly at the width still fits.
    while (fit < rest.size() && pen + glyph_of(rest[fit], face).advance <= width)
      pen += glyph_of(rest[fit++], face).advance;
    return fit;
  });
}

}  // namespace korvi::platform::render

/*
 * Expands each packed face into fixed glyph cells on the first call of its accessor, which returns
 * that same table from then on. The packed bytes hold no index, so a glyph's start follows only
 * from the sizes of all the glyphs before it.
 */
#include "platform/render/glyph_table.h"

namespace korvi::platform::render {
namespace {

constexpr std::size_t GLYPH_HEADER_BYTES = 5;
constexpr int BITS_PER_BYTE = 8;
constexpr std::uint16_t LEFTMOST_PIXEL = 0x8000;

FontFace unpacked(const PackedFace& packed) {
  FontFace face;
  face.ascent = packed.ascent;
  face.descent = packed.descent;
  std::size_t at = 0;
  for (Glyph& glyph : face.glyphs) {
    if (packed.size - at < GLYPH_HEADER_BYTES) break;
    const std::uint8_t* header = packed.bytes + at;
    glyph.advance = header[0];
    glyph.left = static_cast<std::int8_t>(header[1]);
    const int first = header[2];
    const int rows = header[3];
    const int columns = header[4];
    at += GLYPH_HEADER_BYTES;
    int bit = 0;
    for (int r = first; r < first + rows && r < GLYPH_ROWS_MAX; ++r) {
      for (int c = 0; c < columns; ++c, ++bit) {
        const std::size_t byte = at + static_cast<std::size_t>(bit / BITS_PER_BYTE);
        if (byte >= packed.size) break;
        // Bits run from the high end: bit 10 of a glyph is in its second byte, shifted down by 5.
        if ((packed.bytes[byte] >> (BITS_PER_BYTE - 1 - bit % BITS_PER_BYTE)) & 1u)
          glyph.rows[r] = static_cast<std::uint16_t>(glyph.rows[r] | (LEFTMOST_PIXEL >> c));
      }
    }
    // Rounds up to whole bytes: 9 rows of 5 columns are 45 bits, so 6 bytes.
    at += static_cast<std::size_t>((rows * columns + BITS_PER_BYTE - 1) / BITS_PER_BYTE);
  }
  return face;
}

}  // namespace

const FontFace& helv_regular() {
  static const FontFace face = unpacked(HELV_REGULAR);
  return face;
}

const FontFace& helv_bold() {
  static const FontFace face = unpacked(HELV_BOLD);
  return face;
}

}  // namespace korvi::platform::render

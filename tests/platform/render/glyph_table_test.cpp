// The dialog font's tables, unpacked, hold the pixels the generator read
// from the 100-dpi Helvetica bitmaps: every dialog picture is drawn with
// them, so a fault in packing or unpacking changes a dialog's pixels.
#include "platform/render/glyph_table.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using korvi::platform::render::FontFace;
using korvi::platform::render::Glyph;

// FNV-1a over the metrics and every glyph's advance, left offset and rows.
std::uint64_t digest(const FontFace& face) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  const auto mix = [&hash](unsigned value) { hash = (hash ^ (value & 0xFFu)) * 0x100000001b3u; };
  mix(static_cast<unsigned>(face.ascent));
  mix(static_cast<unsigned>(face.descent));
  for (const Glyph& glyph : face.glyphs) {
    mix(glyph.advance);
    mix(static_cast<std::uint8_t>(glyph.left));
    for (const std::uint16_t row : glyph.rows) {
      mix(row >> 8u);
      mix(row);
    }
  }
  return hash;
}

TEST(GlyphTable, UnpacksToTheFontsPixels) {
  const FontFace& regular = korvi::platform::render::helv_regular();
  const FontFace& bold = korvi::platform::render::helv_bold();
  EXPECT_EQ(regular.ascent, 10);
  EXPECT_EQ(regular.descent, 2);
  // A capital I: one column of ink from the cap height to the baseline.
  const Glyph& capitalI = regular.glyphs[static_cast<unsigned char>('I')];
  for (int row = 0; row < regular.ascent + regular.descent; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(capitalI.rows[row] != 0, row >= 2 && row < regular.ascent);
  }
  // The whole tables, as the generator wrote them before they were packed.
  EXPECT_EQ(digest(regular), 0x53e76be4807695b3u);
  EXPECT_EQ(digest(bold), 0xe889440dc4f8025bu);
}

}  // namespace

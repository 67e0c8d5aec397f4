// Code page 850 as the terminal shows it: accented letters and line drawing
// read right, control bytes carry no glyph, typed characters go back.
#include <gtest/gtest.h>

#include "platform/host/code_page.h"

namespace korvi::platform::tui {
namespace {

TEST(Cp850, BytesBecomeTheirCharacters) {
  struct Case {
    unsigned char byte;
    char32_t character;
  };
  // Control bytes and 0x7F read as a blank, but the line feed 0x0A stays a line feed.
  const Case cases[] = {
      {'A', U'A'},       {0x82, U'é'},      {0x81, U'ü'},      {0x9C, U'£'},      {0xA5, U'Ñ'},
      {0xE1, U'ß'},      {0x9B, U'ø'},      {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xDA, U'\u250C'},
      {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xB0, U'\u2591'}, {0xD5, U'\u0131'}, {0xFF, U'\u00A0'},
      {0x0D, U' '},      {0x09, U' '},      {0x7F, U' '},      {0x0A, U'\n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp850_to_unicode(c.byte), c.character);
  }
}

TEST(Cp850, EveryPrintableByteComesBackFromItsCharacter) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    // 0x7F reads as a blank, and the blank has to go back to 0x20, so 0x7F cannot survive the
    // round trip.
    if (byte == 0x7F) continue;
    SCOPED_TRACE(byte);
    const auto back = encode_cp850(cp850_to_unicode(static_cast<unsigned char>(byte)));
    ASSERT_TRUE(back.has_value());
    // Without the cast a signed char would compare as negative: 0xE1 would be -31, not 225.
    EXPECT_EQ(static_cast<unsigned char>(*back), byte);
  }
  EXPECT_FALSE(encode_cp850(U'\u20AC').has_value()) << "the euro sign is not in code page 850";
  // Byte 0x09 reads as a blank, yet the tab character itself has no byte to go back to.
  EXPECT_FALSE(encode_cp850(U'\t').has_value());
}

// Accented letters lose their accent, lines and corners become - | +, blocks become #, and plain
// ASCII passes unchanged.
TEST(Cp850, AsciiStandInsKeepTextReadable) {
  EXPECT_EQ(ascii_fallback(U'é'), 'e');
  EXPECT_EQ(ascii_fallback(U'Ñ'), 'N');
  EXPECT_EQ(ascii_fallback(U'\u2500'), '-');
  EXPECT_EQ(ascii_fallback(U'\u2551'), '|');
  EXPECT_EQ(ascii_fallback(U'\u250C'), '+');
  EXPECT_EQ(ascii_fallback(U'\u258B'), '#');
  EXPECT_EQ(ascii_fallback(U'x'), 'x');
}

}  // namespace
}  // namespace korvi::platform::tui

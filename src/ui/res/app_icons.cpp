// Icons 100 (the program icon: a box with a green arrow going into it) and
// 116 (a diskette), drawn as pixel art: one character a pixel, rows from the
// top, '.' transparent, a hex digit the colour index (7 neutral for outlines,
// 4 green, C dark green, E brown, 6 yellow, 8 dark grey, 9 dark blue,
// 1 blue, 0 background white, F pale grey). Converted to the mask and the
// 4-bit image at compile time.
#include "ui/res/resources.h"

namespace korvi {
namespace {

using PixelArt = char[ICON_SIZE][ICON_SIZE + 1];

constexpr char TRANSPARENT = '.';
constexpr int PIXELS_PER_MASK_BYTE = 8;
constexpr int PIXELS_PER_COLOUR_BYTE = 2;
constexpr int NIBBLE_BITS = 4;
constexpr BYTE LEFTMOST_BIT = 0x80;

constexpr BYTE colour_index(char pixel) {
  if (pixel >= '0' && pixel <= '9') return static_cast<BYTE>(pixel - '0');
  if (pixel >= 'A' && pixel <= 'F') return static_cast<BYTE>(pixel - 'A' + 10);
  if (pixel == TRANSPARENT) return 0;
  throw "pixel art holds a character that is no colour";  // stops the compilation
}

constexpr IconResource make_icon(USHORT id, const PixelArt& art) {
  IconResource icon{id, {}, {}};
  for (int y = 0; y < ICON_SIZE; ++y) {
    if (art[y][ICON_SIZE - 1] == '\0') throw "pixel art row is too short";
    for (int x = 0; x < ICON_SIZE; ++x) {
      const int pixel = y * ICON_SIZE + x;
      const char c = art[y][x];
      if (c == TRANSPARENT) {
        icon.mask[pixel / PIXELS_PER_MASK_BYTE] |=
            static_cast<BYTE>(LEFTMOST_BIT >> (pixel % PIXELS_PER_MASK_BYTE));
      }
      const int shift = (pixel % PIXELS_PER_COLOUR_BYTE == 0) ? NIBBLE_BITS : 0;
      icon.colour[pixel / PIXELS_PER_COLOUR_BYTE] |= static_cast<BYTE>(colour_index(c) << shift);
    }
  }
  return icon;
}

// One string a pixel row, as the icons are drawn.
// clang-format off
constexpr PixelArt BOX_ART = {
    ".............CCCCCC.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".............C4444C.............",
    ".7EEEEE7.C444444444444C.7EEEEE7.",
    "..7EEEEE7.C4444444444C.7EEEEE7..",
    "...7EEEEE7.C44444444C.7EEEEE7...",
    "....7EEEEE7.C444444C.7EEEEE7....",
    "....777777777C4444C777777777....",
    "....7888888888C44C8888888887....",
    "....78888888888CC88888888887....",
    "....7EEEEEEEEEECCEEEEEEEEEE7....",
    "....7EEEEEEEEEEEEEEEEEEEEEE7....",
    "....7EEEEEEEEEEEEEEEEEEEEEE7....",
    "....7EEEEE666666666666EEEEE7....",
    "....7EEEEE666666666666EEEEE7....",
    "....7EEEEE666666666666EEEEE7....",
    "....7EEEEE666666666666EEEEE7....",
    "....7EEEEEEEEEEEEEEEEEEEEEE7....",
    "....7EEEEEEEEEEEEEEEEEEEEEE7....",
    "....7EEEEEEEEEEEEEEEEEEEEEE7....",
    "....777777777777777777777777....",
    "................................",
    "................................",
};

constexpr PixelArt DISK_ART = {
    "................................",
    "................................",
    "...777777777777777777777777.....",
    "...7999999999999999999999997....",
    "...79990000000000000000009997...",
    "...79990000000000000000009997...",
    "...79990000000000000000009997...",
    "...79990011111111111111009997...",
    "...79990000000000000000009997...",
    "...79990000000000000000009997...",
    "...79990011111111111111009997...",
    "...79990000000000000000009997...",
    "...79990000000000000000009997...",
    "...79990011111111111111009997...",
    "...79990000000000000000009997...",
    "...79990000000000000000009997...",
    "...79999999999999999999999997...",
    "...79999999999999999999999997...",
    "...79999999999999999999999997...",
    "...799999FFFFFFFFFFFFFF999997...",
    "...799999FFFFFFFFFFFFFF999997...",
    "...799999FFFFFFFF9999FF999997...",
    "...799999FFFFFFFF9999FF999997...",
    "...799999FFFFFFFF9999FF999997...",
    "...799999FFFFFFFF9999FF999997...",
    "...799999FFFFFFFF9999FF999997...",
    "...790099FFFFFFFF9999FF999997...",
    "...790099FFFFFFFFFFFFFF999997...",
    "...799999FFFFFFFFFFFFFF999997...",
    "...77777777777777777777777777...",
    "................................",
    "................................",
};
// clang-format on

constexpr IconResource APP_ICON = make_icon(APP_ICON_ID, BOX_ART);
constexpr IconResource DISK_ICON = make_icon(DISK_ICON_ID, DISK_ART);

}  // namespace

const IconResource& app_icon() { return APP_ICON; }
const IconResource& disk_icon() { return DISK_ICON; }

}  // namespace korvi

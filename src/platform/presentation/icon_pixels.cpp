/*
 * Looks up one icon pixel in two packed tables, a mask of one bit and a colour table of four bits
 * per pixel.
 */
#include "platform/presentation/icon_pixels.h"

#include <cstddef>

namespace korvi::platform {
namespace {

constexpr int BITS_PER_BYTE = 8;
constexpr int PIXELS_PER_COLOUR_BYTE = 2;
constexpr BYTE LEFTMOST_BIT = 0x80;
constexpr int COLOUR_BITS = 4;
constexpr BYTE LOW_NIBBLE = 0x0F;

}  // namespace

std::optional<LONG> icon_pixel(const IconResource& icon, int x, int y) {
  // Nothing checks x and y, so they must lie inside the icon. Index 10 tests bit 0x20 of mask byte
  // 1 and takes the high nibble of colour byte 5.
  const auto index = static_cast<std::size_t>(y * ICON_SIZE + x);
  if (icon.mask[index / BITS_PER_BYTE] & (LEFTMOST_BIT >> (index % BITS_PER_BYTE)))
    return std::nullopt;
  const BYTE pair = icon.colour[index / PIXELS_PER_COLOUR_BYTE];
  return static_cast<LONG>(index % PIXELS_PER_COLOUR_BYTE == 0 ? pair >> COLOUR_BITS
                                                               : pair & LOW_NIBBLE);
}

}  // namespace korvi::platform

// The program's icons: registered under their ids, and converted from their
// pixel art with the bit and nibble order the platform reads.
#include <cstring>

#include <gtest/gtest.h>

#include "headless_session.h"
#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"
#include "ui/res/resources.h"

namespace korvi::test {
namespace {

bool transparent(const IconResource& icon, int x, int y) {
  const int pixel = y * ICON_SIZE + x;
  return (icon.mask[pixel / 8] & (0x80 >> (pixel % 8))) != 0;
}

int colour(const IconResource& icon, int x, int y) {
  const int pixel = y * ICON_SIZE + x;
  const BYTE pair = icon.colour[pixel / 2];
  return pixel % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

TEST(InstallerResources, IconsAreRegisteredUnderTheirIds) {
  HeadlessSession session("");
  for (const IconResource* icon : {&app_icon(), &disk_icon()}) {
    SCOPED_TRACE(icon->id);
    const HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, icon->id);
    ASSERT_NE(pointer, NULLHANDLE);
    EXPECT_EQ(platform::pointer_icon(pointer), icon);
    WinDestroyPointer(pointer);
  }
}

TEST(InstallerResources, PixelArtBecomesMaskAndColourImage) {
  const IconResource& box = app_icon();
  // Row 0 of the box: 13 transparent pixels, then the arrow's dark green tip.
  EXPECT_TRUE(transparent(box, 0, 0));
  EXPECT_TRUE(transparent(box, 12, 0));
  EXPECT_FALSE(transparent(box, 13, 0));
  EXPECT_EQ(colour(box, 13, 0), 0xC);
  EXPECT_EQ(colour(box, 14, 1), 0x4);  // the green shaft, a high nibble
  EXPECT_EQ(colour(box, 5, 20), 0xE);  // the brown box
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      if (transparent(box, x, y)) {
        EXPECT_EQ(colour(box, x, y), 0) << x << "," << y;
      }
    }
  }
  EXPECT_NE(std::memcmp(box.colour, disk_icon().colour, sizeof box.colour), 0);
}

}  // namespace
}  // namespace korvi::test

// The desktop's folders in the window: a double click on a folder's icon
// opens a window that lists its objects, a click on that window closes it.
// The mapping and the renderer together, with no display.
#include <gtest/gtest.h>

#include "platform/gui/mapped_screen.h"
#include "platform/render/colours.h"

namespace korvi::platform::gui {
namespace {

using namespace std::chrono_literals;
using render::Rgb;

class DesktopFolder : public MappedScreen {
 protected:
  DesktopFolder() : MappedScreen({400, 100, 200, 150}) {
    view_.desktopFolders = {"Tally Counter 1.2"};
    view_.folderContents = {{"Tally Counter", "Read me first"}};
    paint();
  }
  void click(int x, int y, Clock::time_point when) {
    Key key;
    key.kind = KeyKind::MousePress;
    key.x = x;
    key.y = y;
    EXPECT_EQ(map(key, when).kind, ActionKind::None);
    paint();
  }
  void click_folder(Clock::time_point when) {
    ASSERT_EQ(layout_.folders.size(), 1u);
    const ScreenRect& icon = layout_.folders[0];
    click(icon.x + icon.width / 2, icon.y + 10, when);
  }
  int count(const ScreenRect& area, Rgb colour) const {
    int found = 0;
    for (int y = area.y; y < area.bottom(); ++y)
      for (int x = area.x; x < area.right(); ++x) found += screen_.at(x, y) == colour;
    return found;
  }

  const Clock::time_point start_ = Clock::now();
};

TEST_F(DesktopFolder, DoubleClickOpensItsWindowAndAClickClosesIt) {
  // Two clicks a second apart are two single clicks.
  click_folder(start_);
  click_folder(start_ + 1s);
  EXPECT_FALSE(layout_.folderWindow);

  click_folder(start_ + 1s + 200ms);
  ASSERT_TRUE(layout_.folderWindow);
  const ScreenRect window = *layout_.folderWindow;
  const ScreenRect dialog = layout_.dialogs[0].rect;
  EXPECT_FALSE(window.right() > dialog.x && window.bottom() > dialog.y) << "under the dialog";
  const ScreenRect titleBar{window.x + 1, window.y + 1, window.width - 2, 19};
  const ScreenRect body{window.x + 1, window.y + 20, window.width - 2, window.height - 21};
  EXPECT_GT(count(titleBar, 0xffffff), 20);  // the folder's title
  EXPECT_GT(count(body, 0x000000), 2 * 40);  // two lines of objects
  EXPECT_EQ(count(body, render::scheme::DESKTOP), 0);

  click(window.x + window.width / 2, window.y + window.height / 2, start_ + 3s);
  EXPECT_FALSE(layout_.folderWindow);
  EXPECT_EQ(count(body, render::scheme::DESKTOP), body.width * body.height);
}

}  // namespace
}  // namespace korvi::platform::gui

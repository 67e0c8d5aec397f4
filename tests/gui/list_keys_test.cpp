// The window's list boxes under the keys that every screen shares: a page is
// the lines the renderer shows, a sideways step sixteen pixels, and Move of
// the system menu starts moving the dialog by the arrow keys.
#include <gtest/gtest.h>

#include "gui/mapped_screen.h"
#include "gui/wide_list.h"
#include "platform/api/pmwin.h"

namespace korvi::platform::gui {
namespace {

class ListKeys : public MappedScreen {
 protected:
  ListKeys() : MappedScreen({100, 100, 300, 200}) {
    dialog_.frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
    dialog_.systemMenu = {SC_RESTORE, SC_MOVE, SC_CLOSE};
    dialog_.controls = {wide_list(78, 101, {10, 10, 150, 150}, 30)};
    dialog_.focus = 0;
    paint();
  }
  Action key(KeyKind kind, char32_t character = 0, bool alt = false) {
    return map(Key{kind, character, alt});
  }
  const Control& list() const { return dialog_.controls[0]; }
  render::ListParts parts() {
    return render::list_parts(list(), render::control_rect(list(), dialog_.frame.cy),
                              view_.lists[list().hwnd]);
  }
};

TEST_F(ListKeys, PageIsTheLinesTheRendererShows) {
  const auto rows = static_cast<std::size_t>(parts().rows);
  ASSERT_GT(rows, 1u);
  const Action first = key(KeyKind::Down);
  ASSERT_EQ(first.kind, ActionKind::Select);
  ASSERT_EQ(first.index, 0u);
  dialog_.controls[0].selection = 0;
  const Action page = key(KeyKind::PageDown);
  ASSERT_EQ(page.kind, ActionKind::Select);
  EXPECT_EQ(page.index, rows);
  EXPECT_EQ(view_.lists[list().hwnd].top, 1u) << "the selection is kept in view";
}

// The list is 150 pixels wide: its edges (2 either side) and the vertical
// bar (16) leave 130 for the text. Its widest line and the text's margins
// (2 either side) are 195, so its right end shows at 65.
TEST_F(ListKeys, SidewaysStepsAreSixteenPixelsUpToTheLongestLine) {
  ASSERT_EQ(parts().longest, WIDE_LINE_PIXELS);
  const render::ListScroll& scroll = view_.lists[list().hwnd];
  key(KeyKind::Right);
  EXPECT_EQ(scroll.offset, 16);
  for (int i = 0; i < 3; ++i) key(KeyKind::Right);
  EXPECT_EQ(scroll.offset, 64);
  key(KeyKind::Right);
  EXPECT_EQ(scroll.offset, 65) << "the last step stops at the right end";
  for (int i = 0; i < 100; ++i) key(KeyKind::Right);
  EXPECT_EQ(scroll.offset, 65);
  key(KeyKind::Left);
  EXPECT_EQ(scroll.offset, 49);
}

TEST_F(ListKeys, MoveOfTheSystemMenuMovesTheDialogByTheArrowKeys) {
  key(KeyKind::Character, U' ', true);
  ASSERT_EQ(view_.popup.kind, PopupKind::SystemMenu);
  EXPECT_EQ(key(KeyKind::Character, U'm').kind, ActionKind::None);
  EXPECT_EQ(view_.tracking.kind, render::TrackKind::MoveByKeys);
  const Action up = key(KeyKind::Up);
  ASSERT_EQ(up.kind, ActionKind::Move);
  EXPECT_EQ(up.x, 100);
  EXPECT_EQ(up.y, 108);
}

}  // namespace
}  // namespace korvi::platform::gui

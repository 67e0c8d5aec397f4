// The window's list boxes under the keys that every screen shares: a page is
// the lines the renderer shows, a sideways step sixteen pixels, and Move of
// the system menu starts moving the dialog by the arrow keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/gui/input_mapping.h"
#include "platform/render/framebuffer.h"
#include "platform/render/screen_renderer.h"

namespace korvi::platform::gui {
namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

class ListKeys : public ::testing::Test {
 protected:
  ListKeys() {
    dialog_.hwnd = 77;
    dialog_.frame = {100, 100, 300, 200};
    dialog_.frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
    dialog_.systemMenu = {SC_RESTORE, SC_MOVE, SC_CLOSE};
    Control list;
    list.controlClass = ControlClass::ListBox;
    list.id = 101;
    list.hwnd = 78;
    list.rect = {10, 10, 200, 150};
    list.style = WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL;
    for (int i = 0; i < 30; ++i)
      list.items.push_back(
          "line " + std::to_string(i) +
          " of a list box, and the line goes on well past the right edge of its box");
    dialog_.controls = {list};
    dialog_.focus = 0;
    desktop_.stack = {&dialog_};
    desktop_.screen = {WIDTH, HEIGHT};
    layout_ = render::render_screen(desktop_, view_, screen_);
  }
  Action key(KeyKind kind, char32_t character = 0, bool alt = false) {
    Key k;
    k.kind = kind;
    k.character = character;
    k.alt = alt;
    return mapping_.map(k, dialog_, layout_, view_, InputMapping::Clock::now());
  }
  const Control& list() const { return dialog_.controls[0]; }
  render::ListParts parts() {
    return render::list_parts(list(), render::control_rect(list(), dialog_.frame.cy),
                              view_.lists[list().hwnd]);
  }

  Dialog dialog_;
  Desktop desktop_;
  render::ViewState view_;
  render::ScreenLayout layout_;
  render::Framebuffer screen_{WIDTH, HEIGHT};
  InputMapping mapping_;
};

TEST_F(ListKeys, PageIsTheLinesTheRendererShows) {
  const auto rows = static_cast<std::size_t>(parts().rows);
  ASSERT_GT(rows, 1u);
  ASSERT_EQ(key(KeyKind::Down).index, 0u);
  dialog_.controls[0].selection = 0;
  const Action page = key(KeyKind::PageDown);
  ASSERT_EQ(page.kind, ActionKind::Select);
  EXPECT_EQ(page.index, rows);
  EXPECT_EQ(view_.lists[list().hwnd].top, 1u) << "the selection is kept in view";
}

TEST_F(ListKeys, SidewaysStepsAreSixteenPixelsUpToTheLongestLine) {
  const render::ListScroll& scroll = view_.lists[list().hwnd];
  key(KeyKind::Right);
  EXPECT_EQ(scroll.offset, 16);
  for (int i = 0; i < 100; ++i) key(KeyKind::Right);
  const render::ListParts p = parts();
  EXPECT_EQ(scroll.offset, std::max(p.longest + 4 - p.text.width, 0));
  EXPECT_GT(scroll.offset, 16);
  key(KeyKind::Left);
  EXPECT_EQ(scroll.offset, std::max(p.longest + 4 - p.text.width, 0) - 16);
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

// A person's keys and clicks on the waiting dialog, as actions for the
// window services; never an action they would refuse (that ends the input).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/tui/input_mapping.h"
#include "support/keyed_dialog.h"

namespace korvi::platform::tui {
namespace {

using Clock = std::chrono::steady_clock;

using korvi_test::keyed_control;

// The keyed dialog on the terminal: the buttons on row 18, the field on row
// 14, the list's eight rows from row 4, the static on row 12.
struct Fixture {
  Dialog dialog = korvi_test::keyed_dialog();
  ScreenLayout layout;
  ViewState view;
  InputMapping mapping;

  Fixture() {
    DialogPlace place;
    place.hwnd = dialog.hwnd;
    place.rect = {0, 0, 60, 20};
    place.systemMenuMarker = CellRect{0, 0, 3, 1};
    place.minimizeButton = CellRect{57, 0, 3, 1};
    place.controls = {{0, {1, 18, 12, 1}}, {1, {15, 18, 12, 1}}, {2, {28, 18, 12, 1}},
                      {3, {1, 14, 30, 1}}, {4, {1, 4, 50, 8}},   {5, {1, 12, 50, 1}}};
    layout.dialogs.push_back(place);
  }

  Action key(KeyKind kind, char32_t character = 0, bool alt = false) {
    return mapping.map(Key{kind, character, alt}, dialog, layout, view, Clock::now());
  }
  Action click(int column, int row, Clock::time_point when = Clock::now()) {
    return mapping.map(Key{KeyKind::MousePress, 0, false, column, row}, dialog, layout, view, when);
  }
  void apply(const Action& action) { korvi_test::apply_user_action(dialog, action); }
};

void expect_press(const Action& action, USHORT id) {
  ASSERT_EQ(action.kind, ActionKind::Event);
  EXPECT_EQ(action.event.kind, EventKind::Press);
  EXPECT_EQ(action.event.id, id);
}

// The keys themselves are the same on every screen; a page and a sideways
// step are the terminal's: the rows of the list's cells, four characters.
TEST(InputMapping, ListBoxKeysPageByTheRowsTheListShows) {
  Fixture f;
  f.dialog.focus = 4;
  const ListView& view = f.view.lists[f.dialog.controls[4].hwnd];
  const korvi_test::ListStep steps[] = {
      {KeyKind::Down, 0, 0}, {KeyKind::PageDown, 8, 1}, {KeyKind::End, 29, 22}};
  korvi_test::expect_list_steps(
      steps, f.dialog, [&f](KeyKind k) { return f.key(k); }, view.top);
  f.key(KeyKind::Right);
  EXPECT_EQ(view.column, 4u) << "horizontal scrolling";
  f.key(KeyKind::Right);
  EXPECT_EQ(view.column, 4u) << "not past the longest line";
  f.key(KeyKind::Left);
  EXPECT_EQ(view.column, 0u);
}

TEST(InputMapping, MouseClicksButtonsFieldsListLinesAndTheWheel) {
  Fixture f;
  expect_press(f.click(30, 18), 1);
  EXPECT_EQ(f.click(16, 18).kind, ActionKind::Refuse) << "a disabled button";
  const Action field = f.click(5, 14);
  ASSERT_EQ(field.kind, ActionKind::Focus);
  f.apply(field);
  const Action caret = f.click(5, 14);
  ASSERT_EQ(caret.kind, ActionKind::Edit);
  EXPECT_EQ(caret.caret, 4u);
  const Action line = f.click(3, 6);
  ASSERT_EQ(line.kind, ActionKind::Select);
  EXPECT_EQ(line.index, 2u);
  Key wheel;
  wheel.kind = KeyKind::WheelDown;
  wheel.x = 3, wheel.y = 6;
  f.mapping.map(wheel, f.dialog, f.layout, f.view, Clock::now());
  EXPECT_EQ(f.view.lists[f.dialog.controls[4].hwnd].top, 3u);
  f.dialog.controls[4].style |= LS_HORZSCROLL;  // the list's last row becomes its scroll bar
  f.click(40, 11);
  EXPECT_EQ(f.view.lists[f.dialog.controls[4].hwnd].column, 4u);
  f.click(2, 11);
  EXPECT_EQ(f.view.lists[f.dialog.controls[4].hwnd].column, 0u);
  EXPECT_EQ(f.click(58, 0).event.command, SC_MINIMIZE);
  EXPECT_EQ(f.click(20, 12).kind, ActionKind::None) << "a static lets the click through";
}

TEST(InputMapping, SystemMenuOpensAtItsMarkerAndAClickChoosesALine) {
  Fixture f;
  EXPECT_EQ(f.click(1, 0).kind, ActionKind::None);
  ASSERT_EQ(f.view.popup.kind, PopupKind::SystemMenu);
  f.layout.popup = PopupPlace{{0, 1, 14, 4}};
  const Action close = f.click(3, 3);
  ASSERT_EQ(close.kind, ActionKind::Event);
  EXPECT_EQ(close.event.kind, EventKind::SysCommand);
  EXPECT_EQ(close.event.command, SC_CLOSE);
  EXPECT_EQ(f.view.popup.kind, PopupKind::None);
  // Move means nothing on a terminal; a click beside the menu closes it.
  f.click(1, 0);
  EXPECT_EQ(f.click(3, 2).kind, ActionKind::None);
  EXPECT_EQ(f.view.popup.kind, PopupKind::None);
  f.click(1, 0);
  EXPECT_EQ(f.click(30, 10).kind, ActionKind::None);
  EXPECT_EQ(f.view.popup.kind, PopupKind::None);
}

TEST(InputMapping, MinimizedDialogComesBackWithAClickOnItsBar) {
  Fixture f;
  f.dialog.minimized = true;
  f.layout.dialogs[0].minimized = true;
  f.layout.dialogs[0].rect = {0, 23, 24, 1};
  EXPECT_EQ(f.click(3, 23).event.command, SC_RESTORE);
  EXPECT_EQ(f.click(30, 10).kind, ActionKind::None);
}

TEST(InputMapping, NothingActsWhileTheTerminalIsTooSmallToShowTheDialog) {
  Fixture f;
  f.layout.tooSmall = true;
  EXPECT_EQ(f.key(KeyKind::Enter).kind, ActionKind::Refuse);
  EXPECT_EQ(f.key(KeyKind::Character, U'n', true).kind, ActionKind::Refuse);
  EXPECT_EQ(f.key(KeyKind::Resize).kind, ActionKind::Redraw);
}

TEST(InputMapping, DoubleClickOpensADirectoryOfTheFileDialog) {
  Fixture f;
  f.dialog.kind = DialogKind::FileDialog;
  Control directories = keyed_control(ControlClass::ListBox, DID_DIRECTORY_LB, "");
  directories.items = {"..", "GAMES"};
  directories.selection = 1;
  f.dialog.controls = {directories};
  f.layout.dialogs[0].controls = {{0, {1, 4, 20, 6}}};
  f.dialog.focus = 0;
  const auto now = Clock::now();
  EXPECT_EQ(f.click(2, 4, now).kind, ActionKind::Select);
  const Action twice = f.click(2, 4, now + std::chrono::milliseconds(100));
  EXPECT_EQ(twice.event.kind, EventKind::Dir);
  EXPECT_EQ(twice.event.text, "..");
  // A third click at once is a single one: it does not open the next directory too.
  EXPECT_EQ(f.click(2, 4, now + std::chrono::milliseconds(200)).kind, ActionKind::Select);
}

}  // namespace
}  // namespace korvi::platform::tui

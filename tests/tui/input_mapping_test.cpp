// A person's keys and clicks on the waiting dialog, as actions for the
// window services; never an action they would refuse (that ends the input).
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/tui/input_mapping.h"

namespace korvi::platform::tui {
namespace {

using Clock = std::chrono::steady_clock;

Control make(ControlClass kind, USHORT id, std::string text,
             ULONG style = WS_VISIBLE | WS_TABSTOP) {
  Control c;
  c.controlClass = kind;
  c.id = id;
  c.hwnd = static_cast<HWND>(1000 + id);
  c.text = std::move(text);
  c.style = style;
  return c;
}

// Cancel, a disabled Previous, Next, an entry field, a list box of 30 lines.
struct Fixture {
  Dialog dialog;
  ScreenLayout layout;
  ViewState view;
  InputMapping mapping;

  Fixture() {
    dialog.hwnd = 7;
    dialog.systemMenu = {SC_RESTORE, SC_MOVE, SC_CLOSE, SC_TASKMANAGER};
    dialog.controls.push_back(make(ControlClass::PushButton, 2, "~Cancel"));
    Control previous = make(ControlClass::PushButton, 105, "<<~Previous");
    previous.enabled = false;
    dialog.controls.push_back(previous);
    dialog.controls.push_back(make(ControlClass::PushButton, 1, "~Next>>"));
    Control field = make(ControlClass::EntryField, 117, "C:\\APPS");
    field.textLimit = 10;
    field.caret = 3;
    dialog.controls.push_back(field);
    Control list = make(ControlClass::ListBox, 101, "");
    for (int i = 0; i < 30; ++i) list.items.push_back("line " + std::to_string(i));
    dialog.controls.push_back(list);
    dialog.controls.push_back(make(ControlClass::Static, 104, "prompt", WS_VISIBLE | SS_TEXT));
    dialog.focus = 0;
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
    Key k;
    k.kind = kind;
    k.character = character;
    k.alt = alt;
    return mapping.map(k, dialog, layout, view, Clock::now());
  }
  Action click(int column, int row, Clock::time_point when = Clock::now()) {
    Key k;
    k.kind = KeyKind::MousePress;
    k.x = column;
    k.y = row;
    return mapping.map(k, dialog, layout, view, when);
  }
  // Applies a focus, edit or selection as the window services would.
  void apply(const Action& action) {
    if (action.kind == ActionKind::Focus) dialog.focus = action.index;
    for (Control& c : dialog.controls) {
      if (c.hwnd != action.hwnd) continue;
      if (action.kind == ActionKind::Edit) c.text = action.text, c.caret = action.caret;
      if (action.kind == ActionKind::Select) c.selection = action.index;
    }
  }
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
  struct Step {
    KeyKind kind;
    std::size_t selection;
    std::size_t top;
  };
  // Eight lines show at a time.
  const Step steps[] = {{KeyKind::Down, 0, 0}, {KeyKind::PageDown, 8, 1}, {KeyKind::End, 29, 22}};
  for (const Step& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.kind));
    const Action a = f.key(s.kind);
    ASSERT_EQ(a.kind, ActionKind::Select);
    EXPECT_EQ(a.index, s.selection);
    f.apply(a);
    EXPECT_EQ(view.top, s.top);
  }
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
  Control directories = make(ControlClass::ListBox, DID_DIRECTORY_LB, "");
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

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

TEST(InputMapping, TabAndShiftTabPassOverDisabledControls) {
  Fixture f;
  const std::size_t forward[] = {2, 3, 4, 0};  // Previous is disabled, the static no tab stop
  for (std::size_t expected : forward) {
    const Action a = f.key(KeyKind::Tab);
    ASSERT_EQ(a.kind, ActionKind::Focus);
    EXPECT_EQ(a.index, expected);
    f.apply(a);
  }
  const Action back = f.key(KeyKind::BackTab);
  EXPECT_EQ(back.index, 4u);
}

TEST(InputMapping, MnemonicsPushOnlyPushableButtons) {
  Fixture f;
  expect_press(f.key(KeyKind::Character, U'n', true), 1);
  expect_press(f.key(KeyKind::Character, U'N'), 1);  // the letter alone outside an entry field
  EXPECT_EQ(f.key(KeyKind::Character, U'p', true).kind, ActionKind::Refuse)
      << "Previous is disabled";
  f.dialog.controls[2].visible = false;
  EXPECT_EQ(f.key(KeyKind::Character, U'n', true).kind, ActionKind::Refuse) << "Next is hidden";
  f.dialog.focus = 3;
  expect_press(f.key(KeyKind::Character, U'c', true), 2);
  EXPECT_EQ(f.key(KeyKind::Character, U'c').kind, ActionKind::Edit)
      << "a letter in the field is typed";
}

TEST(InputMapping, EditingKeysInTheEntryField) {
  struct Case {
    const char* name;
    KeyKind kind;
    char32_t character;
    std::string text;
    std::size_t caret;
  };
  // The field holds "C:\APPS" with the caret after "C:\".
  const Case cases[] = {
      {"type", KeyKind::Character, U'X', "C:\\XAPPS", 4},
      {"type a code page letter", KeyKind::Character, U'é',
       "C:\\\x82"
       "APPS",
       4},
      {"backspace", KeyKind::Backspace, 0, "C:APPS", 2},
      {"delete", KeyKind::Delete, 0, "C:\\PPS", 3},
      {"left", KeyKind::Left, 0, "C:\\APPS", 2},
      {"right", KeyKind::Right, 0, "C:\\APPS", 4},
      {"home", KeyKind::Home, 0, "C:\\APPS", 0},
      {"end", KeyKind::End, 0, "C:\\APPS", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.dialog.focus = 3;
    const Action a = f.key(c.kind, c.character);
    ASSERT_EQ(a.kind, ActionKind::Edit);
    EXPECT_EQ(a.text, c.text);
    EXPECT_EQ(a.caret, c.caret);
  }
}

TEST(InputMapping, TypingStopsAtTheLimitAndOutsideTheCodePage) {
  Fixture f;
  f.dialog.focus = 3;
  f.dialog.controls[3].text = "0123456789";
  EXPECT_EQ(f.key(KeyKind::Character, U'x').kind, ActionKind::Refuse);
  f.dialog.controls[3].text = "";
  f.dialog.controls[3].caret = 0;
  EXPECT_EQ(f.key(KeyKind::Character, U'\u20AC').kind, ActionKind::Refuse);
  EXPECT_EQ(f.key(KeyKind::Backspace).kind, ActionKind::Refuse);
  const Action enter = f.key(KeyKind::Enter);
  EXPECT_EQ(enter.event.kind, EventKind::Enter) << "Enter in the field pushes the default button";
}

TEST(InputMapping, ListBoxKeysMoveTheSelectionAndKeepItInView) {
  Fixture f;
  f.dialog.focus = 4;
  const ListView& view = f.view.lists[f.dialog.controls[4].hwnd];
  struct Step {
    KeyKind kind;
    std::size_t selection;
    std::size_t top;
  };
  // Eight lines show at a time.
  const Step steps[] = {{KeyKind::Down, 0, 0},  {KeyKind::Down, 1, 0}, {KeyKind::PageDown, 9, 2},
                        {KeyKind::End, 29, 22}, {KeyKind::Up, 28, 22}, {KeyKind::PageUp, 20, 20},
                        {KeyKind::Home, 0, 0}};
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

TEST(InputMapping, SystemMenuOffersTheRemainingItems) {
  Fixture f;
  EXPECT_EQ(f.key(KeyKind::Character, U' ', true).kind, ActionKind::None);
  ASSERT_EQ(f.view.popup.kind, PopupKind::SystemMenu);
  f.key(KeyKind::Down);
  f.key(KeyKind::Down);
  const Action close = f.key(KeyKind::Enter);
  ASSERT_EQ(close.kind, ActionKind::Event);
  EXPECT_EQ(close.event.kind, EventKind::SysCommand);
  EXPECT_EQ(close.event.command, SC_CLOSE);
  EXPECT_EQ(f.view.popup.kind, PopupKind::None);
  // Restore means nothing while the dialog is not minimized; Esc closes the menu.
  f.click(1, 0);
  EXPECT_EQ(f.key(KeyKind::Character, U'r').kind, ActionKind::None);
  f.click(1, 0);
  f.key(KeyKind::Escape);
  EXPECT_EQ(f.view.popup.kind, PopupKind::None);
}

TEST(InputMapping, MinimizedDialogComesBackWithEnterOrAClick) {
  Fixture f;
  f.dialog.minimized = true;
  f.layout.dialogs[0].minimized = true;
  f.layout.dialogs[0].rect = {0, 23, 24, 1};
  EXPECT_EQ(f.key(KeyKind::Enter).event.command, SC_RESTORE);
  EXPECT_EQ(f.click(3, 23).event.command, SC_RESTORE);
  EXPECT_EQ(f.key(KeyKind::Character, U'n').kind, ActionKind::None)
      << "no button works while minimized";
}

TEST(InputMapping, NothingActsWhileTheTerminalIsTooSmallToShowTheDialog) {
  Fixture f;
  f.layout.tooSmall = true;
  EXPECT_EQ(f.key(KeyKind::Enter).kind, ActionKind::Refuse);
  EXPECT_EQ(f.key(KeyKind::Character, U'n', true).kind, ActionKind::Refuse);
  EXPECT_EQ(f.key(KeyKind::Resize).kind, ActionKind::Redraw);
}

TEST(InputMapping, EscapeOnAMessageBoxNeedsItsCancelButton) {
  Fixture f;
  f.dialog.kind = DialogKind::MessageBox;
  f.dialog.controls = {make(ControlClass::PushButton, static_cast<USHORT>(MBID_OK), "~OK")};
  EXPECT_EQ(f.key(KeyKind::Escape).kind, ActionKind::Refuse);
  f.dialog.controls.push_back(
      make(ControlClass::PushButton, static_cast<USHORT>(MBID_CANCEL), "~Cancel"));
  EXPECT_EQ(f.key(KeyKind::Escape).event.kind, EventKind::Escape);
}

TEST(InputMapping, FileDialogOpensDirectoriesAndChoosesDrives) {
  Fixture f;
  f.dialog.kind = DialogKind::FileDialog;
  Control drives = make(ControlClass::ComboBox, DID_DRIVE_CB, "");
  drives.items = {"C:", "D:"};
  drives.selection = 0;
  Control directories = make(ControlClass::ListBox, DID_DIRECTORY_LB, "");
  directories.items = {"..", "GAMES"};
  directories.selection = 1;
  f.dialog.controls = {drives, directories};
  f.layout.dialogs[0].controls = {{0, {1, 2, 20, 1}}, {1, {1, 4, 20, 6}}};
  f.dialog.focus = 1;
  const Action open = f.key(KeyKind::Enter);
  EXPECT_EQ(open.event.kind, EventKind::Dir);
  EXPECT_EQ(open.event.text, "GAMES");
  // A double click opens too.
  const auto now = Clock::now();
  f.click(2, 4, now);
  const Action twice = f.click(2, 4, now + std::chrono::milliseconds(100));
  EXPECT_EQ(twice.event.kind, EventKind::Dir);
  EXPECT_EQ(twice.event.text, "..");
  f.dialog.focus = 0;
  const Action drive = f.key(KeyKind::Down);
  EXPECT_EQ(drive.event.kind, EventKind::Drive);
  EXPECT_EQ(drive.event.text, "D");
  f.key(KeyKind::Enter);
  ASSERT_EQ(f.view.popup.kind, PopupKind::DropDown);
  f.key(KeyKind::Down);
  EXPECT_EQ(f.key(KeyKind::Enter).event.text, "D");
}

}  // namespace
}  // namespace korvi::platform::tui

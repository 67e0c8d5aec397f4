// A person's keys on the waiting dialog, as actions for the window services,
// the same on every screen; never an action they would refuse (that ends
// the input).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/presentation/key_mapping.h"
#include "support/keyed_dialog.h"

namespace korvi::platform {
namespace {

constexpr int SHOWN_LINES = 8;
// Appears nowhere else in these cases, so finding it in an action shows that the answer came from
// move_dialog.
constexpr LONG MOVED = 99;  // where the screen's own Move puts the dialog

using korvi_test::keyed_control;
using namespace korvi_test::keyed;

// A screen whose list boxes show eight lines and which remembers sideways steps.
struct EightLines final : KeyScreen {
  // Returns a reference so that the key mapping can scroll by writing through it. A list asked
  // about for the first time gets an entry of 0, which is its first line.
  std::size_t& list_top(const Control& list) override { return tops[list.hwnd]; }
  int list_rows(const Control&) override { return SHOWN_LINES; }
  // A net count: Right adds one and Left takes one off, so a pair of opposite steps cancels out.
  void scroll_sideways(const Control&, bool left) override { sideways += left ? -1 : 1; }
  Action move_dialog(const Dialog& dialog) override { return Action::move(dialog, MOVED, MOVED); }

  std::map<HWND, std::size_t> tops;
  int sideways = 0;
};

// The keyed dialog, the menu open over it, a screen of eight lines.
struct Fixture {
  Dialog dialog = korvi_test::keyed_dialog();
  // Carries the open menu or list from one key to the next. The mapping changes it in place, so
  // tests read it after a key to see what opened, closed or is highlighted.
  Popup popup;
  EightLines screen;
  // The name given here comes back as the origin of each event, which the table test compares.
  KeyMapping keys{"test"};

  // Maps one key and hands back the action without carrying it out. A test whose next key depends
  // on the result must pass the action to apply first.
  Action key(KeyKind kind, char32_t character = 0, bool alt = false) {
    return keys.map(Key{kind, character, alt}, dialog, popup, screen);
  }
  void apply(const Action& action) { korvi_test::apply_user_action(dialog, action); }
};

// The file dialog's drive list (C: chosen) and its directory list (GAMES chosen).
void file_dialog(Fixture& f) {
  // The kind decides what a chosen line means: here a drive or directory event, in a template a
  // plain selection.
  f.dialog.kind = DialogKind::FileDialog;
  Control drives = keyed_control(ControlClass::ComboBox, DID_DRIVE_CB, "");
  drives.items = {"C:", "D:"};
  drives.selection = 0;
  Control directories = keyed_control(ControlClass::ListBox, DID_DIRECTORY_LB, "");
  directories.items = {"..", "GAMES"};
  // The second line is chosen, so that opening it gives "GAMES" and not the parent entry.
  directories.selection = 1;
  // Replaces the keyed dialog's controls, so indexes such as NEXT or FIELD no longer fit: 0 is now
  // the drive list and 1 the directory list. Callers set the focus after this call for the same
  // reason.
  f.dialog.controls = {drives, directories};
}

void message_box(Fixture& f) {
  f.dialog.kind = DialogKind::MessageBox;
  // OK is the single button, which leaves Esc nothing to stand for. A case that wants Cancel adds
  // it after this call, because the assignment drops whatever controls were there.
  f.dialog.controls = {
      keyed_control(ControlClass::PushButton, static_cast<USHORT>(MBID_OK), "~OK")};
}

// What one key does in one state: the action's kind and what it carries
// (an event's kind and id, command or text; a focus or selection's index;
// an edit's text and caret).
struct Case {
  const char* name;
  // A plain function pointer: named functions and lambdas without captures both fit, so a row can
  // write its own state in place.
  void (*state)(Fixture&);
  KeyKind kind;
  char32_t character;
  bool alt;
  ActionKind action;
  // Compared for events alone. Rows with another action name Wait just to reach the fields behind
  // it.
  EventKind event = EventKind::Wait;
  unsigned number = 0;  // Event: the id, or the command; Focus, Select: the index; Edit: the caret
  // Compared for each event, so a row that leaves it empty also checks that a press, a system
  // command, Enter or Escape carries no text.
  std::string text = {};
};

// The caret stands at 3 in "C:\APPS", behind the backslash. Typing X therefore gives "C:\XAPPS"
// with the caret at 4, and Backspace takes the backslash and leaves it at 2.
void focus_field(Fixture& f) { f.dialog.focus = FIELD; }

TEST(KeyMapping, EachKeyInEachState) {
  // Leaves the dialog as it was built, with the focus on Cancel: that is why Space in this state
  // presses CANCEL_ID and Right goes to Next.
  const auto none = [](Fixture&) {};
  const Case cases[] = {
      // Mnemonics: Alt with the letter, or the letter alone outside an entry field.
      {"Alt+N pushes Next", none, KeyKind::Character, U'n', true, ActionKind::Event,
       EventKind::Press, NEXT_ID},
      {"N alone pushes Next", none, KeyKind::Character, U'N', false, ActionKind::Event,
       EventKind::Press, NEXT_ID},
      {"Alt+P: Previous is disabled", none, KeyKind::Character, U'p', true, ActionKind::Refuse},
      {"Alt+N: Next is hidden", [](Fixture& f) { f.dialog.controls[NEXT].visible = false; },
       KeyKind::Character, U'n', true, ActionKind::Refuse},
      {"P alone on a disabled button does nothing", none, KeyKind::Character, U'p', false,
       ActionKind::None},
      {"Alt+C in the entry field", focus_field, KeyKind::Character, U'c', true, ActionKind::Event,
       EventKind::Press, CANCEL_ID},
      {"C in the entry field is typed", focus_field, KeyKind::Character, U'c', false,
       ActionKind::Edit, EventKind::Wait, 4, "C:\\cAPPS"},
      {"Space pushes the focused button", none, KeyKind::Character, U' ', false, ActionKind::Event,
       EventKind::Press, CANCEL_ID},
      // Editing in the entry field.
      {"type", focus_field, KeyKind::Character, U'X', false, ActionKind::Edit, EventKind::Wait, 4,
       "C:\\XAPPS"},
      {"type a code page letter", focus_field, KeyKind::Character, U'é', false, ActionKind::Edit,
       EventKind::Wait, 4,
       "C:\\\x82"
       "APPS"},
      {"backspace", focus_field, KeyKind::Backspace, 0, false, ActionKind::Edit, EventKind::Wait, 2,
       "C:APPS"},
      {"delete", focus_field, KeyKind::Delete, 0, false, ActionKind::Edit, EventKind::Wait, 3,
       "C:\\PPS"},
      {"left", focus_field, KeyKind::Left, 0, false, ActionKind::Edit, EventKind::Wait, 2,
       "C:\\APPS"},
      {"right", focus_field, KeyKind::Right, 0, false, ActionKind::Edit, EventKind::Wait, 4,
       "C:\\APPS"},
      {"home", focus_field, KeyKind::Home, 0, false, ActionKind::Edit, EventKind::Wait, 0,
       "C:\\APPS"},
      {"end", focus_field, KeyKind::End, 0, false, ActionKind::Edit, EventKind::Wait, 7,
       "C:\\APPS"},
      {"typing stops at the limit",
       [](Fixture& f) {
         focus_field(f);
         // Ten characters fill the field. The key is refused outright; nothing is cut off or
         // overwritten to make room.
         f.dialog.controls[FIELD].text = "0123456789";
       },
       KeyKind::Character, U'x', false, ActionKind::Refuse},
      {"a character outside the code page", focus_field, KeyKind::Character, U'\u20AC', false,
       ActionKind::Refuse},
      {"backspace at the start",
       [](Fixture& f) {
         focus_field(f);
         f.dialog.controls[FIELD].caret = 0;
       },
       KeyKind::Backspace, 0, false, ActionKind::Refuse},
      {"Enter in the field pushes the default button", focus_field, KeyKind::Enter, 0, false,
       ActionKind::Event, EventKind::Enter},
      // Buttons.
      {"Enter on a button", none, KeyKind::Enter, 0, false, ActionKind::Event, EventKind::Enter},
      {"Right moves to the next button", none, KeyKind::Right, 0, false, ActionKind::Focus,
       EventKind::Wait, NEXT},
      {"Up moves to the one before", [](Fixture& f) { f.dialog.focus = NEXT; }, KeyKind::Up, 0,
       false, ActionKind::Focus, EventKind::Wait, CANCEL},
      // Esc, and a message box without Cancel.
      {"Esc", none, KeyKind::Escape, 0, false, ActionKind::Event, EventKind::Escape},
      {"Esc on a message box without Cancel", message_box, KeyKind::Escape, 0, false,
       ActionKind::Refuse},
      {"Esc on a message box with Cancel",
       [](Fixture& f) {
         message_box(f);
         // Must follow message_box, which assigns the whole control list and would discard a
         // button added earlier.
         f.dialog.controls.push_back(
             keyed_control(ControlClass::PushButton, static_cast<USHORT>(MBID_CANCEL), "~Cancel"));
       },
       KeyKind::Escape, 0, false, ActionKind::Event, EventKind::Escape},
      // A minimized dialog.
      {"Enter restores a minimized dialog", [](Fixture& f) { f.dialog.minimized = true; },
       KeyKind::Enter, 0, false, ActionKind::Event, EventKind::SysCommand, SC_RESTORE},
      {"no button works while minimized", [](Fixture& f) { f.dialog.minimized = true; },
       KeyKind::Character, U'n', false, ActionKind::None},
      // The file dialog.
      {"Enter opens the chosen directory",
       [](Fixture& f) {
         file_dialog(f);
         // Index 1 is the directory list. With the focus there Enter opens the chosen line and
         // does not push the default button.
         f.dialog.focus = 1;
       },
       KeyKind::Enter, 0, false, ActionKind::Event, EventKind::Dir, 0, "GAMES"},
      {"Down in the drive list chooses the next drive",
       [](Fixture& f) {
         file_dialog(f);
         f.dialog.focus = 0;
       },
       KeyKind::Down, 0, false, ActionKind::Event, EventKind::Drive, 0, "D"},
      {"Up at the first drive moves the focus on, as between buttons",
       [](Fixture& f) {
         file_dialog(f);
         f.dialog.focus = 0;
       },
       KeyKind::Up, 0, false, ActionKind::Focus, EventKind::Wait, 1},
      {"Down without a drive chosen chooses the first",
       [](Fixture& f) {
         file_dialog(f);
         f.dialog.controls[0].selection = NO_INDEX;
         f.dialog.focus = 0;
       },
       KeyKind::Down, 0, false, ActionKind::Event, EventKind::Drive, 0, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each row, so no focus, text or open popup leaks into the next one.
    Fixture f;
    c.state(f);
    const Action a = f.key(c.kind, c.character, c.alt);
    // Stops the test on a mismatch, since the fields compared below mean something for the
    // expected kind only.
    ASSERT_EQ(a.kind, c.action);
    switch (a.kind) {
      case ActionKind::Event:
        EXPECT_EQ(a.event.kind, c.event);
        EXPECT_EQ(a.event.origin, "test");
        if (c.event == EventKind::Press) {
          EXPECT_EQ(a.event.id, c.number);
        }
        if (c.event == EventKind::SysCommand) {
          EXPECT_EQ(a.event.command, c.number);
        }
        EXPECT_EQ(a.event.text, c.text);
        break;
      case ActionKind::Focus: EXPECT_EQ(a.index, c.number); break;
      case ActionKind::Edit:
        // An edit names its field by window handle, whereas a focus change gives an index into the
        // controls.
        EXPECT_EQ(a.hwnd, f.dialog.controls[FIELD].hwnd);
        EXPECT_EQ(a.text, c.text);
        EXPECT_EQ(a.caret, c.number);
        break;
      // Refuse and None carry nothing to compare; the kind checked above is the whole result.
      default: break;
    }
  }
}

TEST(KeyMapping, TabAndShiftTabPassOverDisabledControls) {
  Fixture f;
  const std::size_t forward[] = {NEXT, FIELD, LIST, CANCEL};  // Previous is disabled, the static
                                                              // no tab stop
  for (std::size_t expected : forward) {
    const Action a = f.key(KeyKind::Tab);
    ASSERT_EQ(a.kind, ActionKind::Focus);
    EXPECT_EQ(a.index, expected);
    // Without this the focus would stay on Cancel, and each Tab would answer Next again.
    f.apply(a);
  }
  const Action back = f.key(KeyKind::BackTab);
  // The last Tab wrapped round to Cancel, so going back from there wraps the other way, to the
  // list.
  EXPECT_EQ(back.index, LIST);
}

TEST(KeyMapping, ListBoxKeysMoveTheSelectionAndKeepItInView) {
  Fixture f;
  f.dialog.focus = LIST;
  // Taken before the first key, which creates the entry at 0. The reference stays valid because a
  // std::map does not move its elements.
  const std::size_t& top = f.screen.tops[f.dialog.controls[LIST].hwnd];
  const korvi_test::ListStep steps[] = {{KeyKind::Down, 0, 0},     {KeyKind::Down, 1, 0},
                                        {KeyKind::PageDown, 9, 2}, {KeyKind::End, 29, 22},
                                        {KeyKind::Up, 28, 22},     {KeyKind::PageUp, 20, 20},
                                        {KeyKind::Home, 0, 0}};
  korvi_test::expect_list_steps(
      steps, f.dialog, [&f](KeyKind k) { return f.key(k); }, top);
  // Scrolling is done through the screen, so there is no action for the window services. This step
  // counts too: two to the right and one to the left leave 1.
  EXPECT_EQ(f.key(KeyKind::Right).kind, ActionKind::None);
  f.key(KeyKind::Right);
  f.key(KeyKind::Left);
  EXPECT_EQ(f.screen.sideways, 1) << "Left and Right scroll sideways, as the screen does";
  f.dialog.controls[LIST].items.clear();
  EXPECT_EQ(f.key(KeyKind::Down).kind, ActionKind::None) << "an empty list selects nothing";
}

TEST(KeyMapping, SystemMenuOffersItsCommands) {
  Fixture f;
  // Opening the menu changes just the popup; the dialog itself has nothing to do.
  EXPECT_EQ(f.key(KeyKind::Character, U' ', true).kind, ActionKind::None);
  ASSERT_EQ(f.popup.kind, PopupKind::SystemMenu);
  f.key(KeyKind::Down);
  f.key(KeyKind::Down);
  const Action close = f.key(KeyKind::Enter);
  ASSERT_EQ(close.kind, ActionKind::Event);
  EXPECT_EQ(close.event.kind, EventKind::SysCommand);
  EXPECT_EQ(close.event.command, SC_CLOSE);
  EXPECT_EQ(f.popup.kind, PopupKind::None);
  // Restore is greyed while the dialog is not minimized: it does nothing
  // and the menu stays open; Esc and Tab close it.
  f.key(KeyKind::Character, U' ', true);
  EXPECT_EQ(f.key(KeyKind::Character, U'r').kind, ActionKind::None);
  EXPECT_EQ(f.popup.kind, PopupKind::SystemMenu);
  for (KeyKind closing : {KeyKind::Escape, KeyKind::Tab, KeyKind::BackTab}) {
    // The first round finds the menu still open after the greyed command; the later ones have to
    // open it again.
    if (f.popup.kind == PopupKind::None) f.key(KeyKind::Character, U' ', true);
    f.key(closing);
    EXPECT_EQ(f.popup.kind, PopupKind::None);
  }
  // Move is the screen's own; End stops at the last command, the window list.
  f.key(KeyKind::Character, U' ', true);
  const Action move = f.key(KeyKind::Character, U'M');
  ASSERT_EQ(move.kind, ActionKind::Move);
  EXPECT_EQ(move.x, MOVED);
  f.key(KeyKind::Character, U' ', true);
  f.key(KeyKind::End);
  // The highlight is on the last line, 3, after End; Down must hold it there and not wrap to the
  // top.
  f.key(KeyKind::Down);
  EXPECT_EQ(f.popup.selected, 3u);
  EXPECT_EQ(f.key(KeyKind::Enter).kind, ActionKind::None);
  // Without a system menu Alt+Space has nothing to open.
  f.dialog.systemMenu.clear();
  EXPECT_EQ(f.key(KeyKind::Character, U' ', true).kind, ActionKind::Refuse);
}

TEST(KeyMapping, DropDownListOpensAndChooses) {
  Fixture f;
  file_dialog(f);
  f.dialog.focus = 0;
  f.key(KeyKind::Enter);
  ASSERT_EQ(f.popup.kind, PopupKind::DropDown);
  // The list opens on the line that is chosen already, so Enter straight away would keep the
  // drive.
  EXPECT_EQ(f.popup.selected, 0u) << "the chosen drive is highlighted";
  f.key(KeyKind::Down);
  f.key(KeyKind::Down);
  EXPECT_EQ(f.popup.selected, 1u) << "the last line holds";
  const Action drive = f.key(KeyKind::Enter);
  EXPECT_EQ(drive.event.kind, EventKind::Drive);
  // The line reads "D:", but the event carries the bare letter, as it does when Down changes the
  // drive with the list closed.
  EXPECT_EQ(drive.event.text, "D");
  EXPECT_EQ(f.popup.kind, PopupKind::None);
  // Alt+Down opens it too; in a template a chosen line is a selection.
  f.dialog.kind = DialogKind::Template;
  f.key(KeyKind::Down, 0, true);
  ASSERT_EQ(f.popup.kind, PopupKind::DropDown);
  f.key(KeyKind::Home);
  const Action line = f.key(KeyKind::Enter);
  ASSERT_EQ(line.kind, ActionKind::Select);
  EXPECT_EQ(line.index, 0u);
}

}  // namespace
}  // namespace korvi::platform

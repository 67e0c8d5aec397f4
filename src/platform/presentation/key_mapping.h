// What a key means to the dialog that waits, as a person expects it, on
// every screen: Tab and Shift+Tab over the tab stops, Enter, Esc, Alt with a
// mnemonic letter (the letter alone outside entry fields), Space on a
// button, arrows, Page Up/Down, Home and End in list boxes, arrows and Enter
// in drop-down lists, editing keys in entry fields, Alt+Space for the system
// menu, the keys of an open menu.
//
// A device turns its raw input into a Key; the pointer mapping
// (pointer_mapping.h) handles the pointer and answers, through the one
// KeyScreen there is (DialogOnScreen: the layout, the view state and the
// metrics), what the list boxes show; the rest is decided here.
//
// Only actions that the window services can do are produced (a hidden or
// disabled button is never pushed), since a refused event ends the input.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/presentation/popup.h"
#include "platform/backend/window_model.h"

namespace korvi::platform {

enum class KeyKind {
  None,       // nothing came (a time limit passed)
  Ignored,    // an input that means nothing here (F1, a mouse action the screen does not use)
  Character,  // a typed character (`character`), with Alt when `alt`
  Tab,
  BackTab,  // Shift+Tab
  Enter,
  Escape,
  Up,
  Down,
  Left,
  Right,
  PageUp,
  PageDown,
  Home,
  End,
  Backspace,
  Delete,
  Resize,        // the terminal changed its size
  Redraw,        // Ctrl+L
  MousePress,    // the left button went down at (x, y)
  MouseRelease,  // the left button came up at (x, y)
  MouseMotion,   // the mouse moved to (x, y) with the left button held
  WheelUp,
  WheelDown,
  Close,  // the host window's close button
};

struct Key {
  KeyKind kind = KeyKind::None;
  char32_t character = 0;  // Unicode
  bool alt = false;
  // Mouse actions: where, in the backend's own units (terminal cells or
  // window pixels), rows counted downwards.
  int x = 0;
  int y = 0;
};

enum class ActionKind {
  None,    // nothing for the window services (the view may have changed: present again)
  Event,   // hand `event` to the window services
  Focus,   // user_set_focus(dialog, index)
  Edit,    // user_edit_entry(hwnd, text, caret)
  Select,  // user_select_item(hwnd, index)
  Move,    // user_move_dialog(hwnd, x, y)
  Redraw,  // present again from scratch
  Refuse,  // the key means nothing here: a beep
};

struct Action {
  ActionKind kind = ActionKind::None;
  InputEvent event;
  HWND hwnd = NULLHANDLE;
  std::size_t index = 0;
  std::string text;
  std::size_t caret = 0;
  LONG x = 0;  // Move: the dialog's new lower-left corner
  LONG y = 0;

  static Action none() { return of(ActionKind::None); }
  static Action refuse() { return of(ActionKind::Refuse); }
  static Action redraw() { return of(ActionKind::Redraw); }
  static Action focus(const Dialog& dialog, std::size_t index);
  static Action edit(const Control& field, std::string text, std::size_t caret);
  static Action select(const Control& control, std::size_t index);
  static Action move(const Dialog& dialog, LONG x, LONG y);

 private:
  static Action of(ActionKind kind, HWND hwnd = NULLHANDLE, std::size_t index = 0);
};

// What the keys need to know of the screen that shows the waiting dialog's
// list boxes, where cells and pixels differ: DialogOnScreen answers it from
// the layout and the metrics for every screen; the keys' own tests answer it
// with a fixed geometry.
class KeyScreen {
 public:
  // The first line the user scrolled list box `list` to.
  virtual std::size_t& list_top(const Control& list) = 0;
  // The lines `list` shows at a time (a page), at least one.
  virtual int list_rows(const Control& list) = 0;
  // Left and Right in a list box: scroll it sideways by a step.
  virtual void scroll_sideways(const Control& list, bool left) = 0;
  // Move chosen in the system menu.
  virtual Action move_dialog(const Dialog& dialog) = 0;

 protected:
  ~KeyScreen() = default;
};

// A push button that the user can push: visible and enabled.
bool pushable(const Control& control);

// Whether `control` is the file dialog's control `id` (its drive or directory list).
bool is_file_dialog_list(const Dialog& dialog, const Control& control, USHORT id);

// Keeps the selection of `list` in view of `rows` lines starting at `top`
// and selects `line` (the last line when past the end); none when empty.
Action select_line(const Control& list, std::size_t line, std::size_t& top, int rows);

// Scrolls `list` by `lines` (negative: up), keeping `rows` lines filled.
void scroll_lines(const Control& list, std::size_t& top, int rows, long lines);

Action open_system_menu(const Dialog& dialog, Popup& popup);
Action open_drop_down(const Control& combo, Popup& popup);

class KeyMapping {
 public:
  // `origin` names the screen in the events it makes ("terminal", "window").
  explicit KeyMapping(std::string origin) : origin_(std::move(origin)) {}

  // A key for `dialog` (the one that waits) or for the menu open over it.
  // Mouse actions are the backend's own and mean nothing here.
  Action map(const Key& key, const Dialog& dialog, Popup& popup, KeyScreen& screen) const;

  // What the backends' mouse handling makes of the same things.
  Action event(EventKind kind) const;
  Action press(USHORT id) const;
  Action system_command(USHORT command) const;
  Action open_directory(const Control& list, std::size_t line) const;
  // A command of the system menu.
  Action choose_command(const Dialog& dialog, USHORT command) const;
  // Line `line` of the open menu, which closes.
  Action choose_popup_line(const Dialog& dialog, Popup& popup, std::size_t line,
                           KeyScreen& screen) const;

 private:
  Action popup_key(const Key& key, const Dialog& dialog, Popup& popup, KeyScreen& screen) const;
  Action dialog_key(const Key& key, const Dialog& dialog, Popup& popup, KeyScreen& screen) const;
  Action list_key(const Key& key, const Dialog& dialog, const Control& list,
                  KeyScreen& screen) const;
  Action combo_key(const Key& key, const Dialog& dialog, const Control& combo, Popup& popup) const;
  Action choose_item(const Dialog& dialog, const Control& combo, std::size_t index) const;

  std::string origin_;
};

}  // namespace korvi::platform

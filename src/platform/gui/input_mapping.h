// What a key or a mouse action in the window means to the dialog that waits,
// with the terminal backend's keys: Tab and Shift+Tab over the tab stops,
// Enter, Esc, Alt with a mnemonic letter (the letter alone outside entry
// fields), Space on a button, arrows, Page Up/Down, Home and End in list
// boxes, editing keys in entry fields, Alt+Space for the system menu. The
// mouse: buttons push on release over them (pressed while held), a click
// places the caret or picks a list line (a double click opens a directory of
// the file dialog), the scroll bars' arrows and tracks, the wheel, the
// drop-down list, the title bar's buttons and the minimized icon (a double
// click restores it), the desktop's folders (a double click opens one in a
// window, a click on that window closes it). Move of the system menu moves the dialog by the arrow
// keys (Enter ends, Esc puts it back), and so does a drag on the title bar;
// a drag on a scroll thumb scrolls the list with it.
//
// Only actions that the window services can do are produced, since a
// refused event ends the input.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/window_model.h"
#include "platform/render/screen_renderer.h"
#include "platform/render/view_state.h"

namespace korvi::platform::gui {

enum class KeyKind {
  None,
  Character,  // `character`, a code page 850 byte, with Alt when `alt`
  Tab,
  BackTab,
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
  MousePress,    // left button down at (x, y), screen pixels
  MouseRelease,  // left button up
  MouseMotion,   // the mouse moved to (x, y) with the left button held
  WheelUp,
  WheelDown,
  Close,  // the host window's close button
};

struct Key {
  KeyKind kind = KeyKind::None;
  unsigned char character = 0;
  bool alt = false;
  int x = 0;
  int y = 0;
};

enum class ActionKind {
  None,    // nothing for the window services (the view may have changed)
  Event,   // hand `event` to the window services
  Focus,   // user_set_focus(dialog, index)
  Edit,    // user_edit_entry(hwnd, text, caret)
  Select,  // user_select_item(hwnd, index)
  Move,    // user_move_dialog(hwnd, x, y)
  Refuse,  // means nothing here: a beep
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
};

class InputMapping {
 public:
  using Clock = std::chrono::steady_clock;
  Action map(const Key& key, const Dialog& waiting, const render::ScreenLayout& layout,
             render::ViewState& view, Clock::time_point now);

 private:
  Action mouse_press(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                     render::ViewState& view, Clock::time_point now);
  Action click_list(const Key& key, const Dialog& dialog, const Control& list,
                    const render::DialogLayout& place, render::ViewState& view,
                    Clock::time_point now);
  Action desktop_press(const Key& key, render::ViewState& view, const render::ScreenLayout& layout,
                       Clock::time_point now);
  bool double_click(HWND hwnd, std::size_t line, Clock::time_point now);

  HWND lastHwnd_ = NULLHANDLE;
  std::size_t lastLine_ = 0;
  Clock::time_point lastWhen_{};
};

}  // namespace korvi::platform::gui

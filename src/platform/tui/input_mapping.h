// What a key or a mouse action means to the dialog that waits, as a person
// expects it: Tab and Shift+Tab over the tab stops, Enter, Esc, Alt with a
// mnemonic letter (the letter alone outside entry fields), arrows, Page
// Up/Down, Home and End in list boxes, editing keys in entry fields, clicks
// on buttons, fields and list lines, the wheel, the system menu (Alt+Space
// or a click on its marker), minimize and restore.
//
// Only actions that the window services can do are produced (a hidden or
// disabled button is never pushed), since a refused event ends the input.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/backend/backend.h"
#include "platform/tui/key_input.h"
#include "platform/tui/screen_layout.h"
#include "platform/backend/window_model.h"

namespace korvi::platform::tui {

enum class ActionKind {
  None,    // nothing to do (the view may have changed: present again)
  Event,   // hand `event` to the window services
  Focus,   // user_set_focus(dialog, index)
  Edit,    // user_edit_entry(hwnd, text, caret)
  Select,  // user_select_item(hwnd, index)
  Redraw,  // present again from scratch
  Refuse,  // the key means nothing here: the bell
};

struct Action {
  ActionKind kind = ActionKind::None;
  InputEvent event;
  HWND hwnd = NULLHANDLE;
  std::size_t index = 0;
  std::string text;
  std::size_t caret = 0;
};

// Remembers the last click for double clicks on list lines.
struct ClickMemory {
  HWND hwnd = NULLHANDLE;
  std::size_t line = 0;
  std::chrono::steady_clock::time_point when{};
};

class InputMapping {
 public:
  Action map(const Key& key, const Dialog& waiting, const ScreenLayout& layout, ViewState& view,
             std::chrono::steady_clock::time_point now);

 private:
  ClickMemory lastClick_;
};

}  // namespace korvi::platform::tui

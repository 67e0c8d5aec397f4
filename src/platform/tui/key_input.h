// One key or mouse action from the terminal, read with a time limit, in
// terms that need no curses header.
#pragma once

namespace korvi::platform::tui {

enum class KeyKind {
  None,       // the time limit passed (nothing was read)
  Ignored,    // a key or mouse action that means nothing here (F1, a release)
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
  Resize,  // the terminal changed its size
  Redraw,  // Ctrl+L
  MousePress,
  WheelUp,
  WheelDown,
};

struct Key {
  KeyKind kind = KeyKind::None;
  char32_t character = 0;
  bool alt = false;
  int column = 0;  // mouse actions: the cell
  int row = 0;
};

// Waits at most `timeoutMs` milliseconds (negative: without limit).
Key read_key(int timeoutMs);

}  // namespace korvi::platform::tui

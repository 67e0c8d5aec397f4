// Where things stand on the terminal after a dialog was composed, in screen
// cells: what the mouse hits and where the caret stands. Also the backend's
// own view state that the window services do not keep (a list box scrolled
// by the user, an open drop-down or system menu).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "platform/api/os2def.h"
#include "platform/presentation/popup.h"
#include "platform/tui/terminal_screen.h"

namespace korvi::platform::tui {

struct CellRect {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 0;
  bool contains(int c, int r) const {
    return c >= column && r >= row && c < column + width && r < row + height;
  }
};

struct ControlPlace {
  std::size_t index = 0;  // into Dialog::controls
  CellRect rect;
};

struct DialogPlace {
  HWND hwnd = NULLHANDLE;
  CellRect rect;
  std::optional<CellRect> systemMenuMarker;
  std::optional<CellRect> minimizeButton;
  // A minimized dialog is only this small bar at the bottom of the screen.
  bool minimized = false;
  std::vector<ControlPlace> controls;  // drawing order; the last hit wins
};

// What the user scrolled in a list box, apart from the window services' top
// index: a new top index from the program (LM_SETTOPINDEX) wins again.
struct ListView {
  std::size_t programTop = 0;  // the Control::topIndex last seen
  std::size_t top = 0;
  std::size_t column = 0;  // first character shown (horizontal scrolling)
};

using platform::Popup;
using platform::PopupKind;

struct ViewState {
  std::map<HWND, ListView> lists;
  // An entry field's first shown character, moved only to keep the caret in view.
  std::map<HWND, std::size_t> entryScroll;
  Popup popup;
  // The terminal can show a disabled push button neither in grey nor dim: it
  // is drawn in round brackets instead of square ones.
  bool disabledInRoundBrackets = false;
};

struct PopupPlace {
  CellRect rect;  // the lines, one item per row from rect.row
};

struct ScreenLayout {
  std::vector<DialogPlace> dialogs;  // as Desktop::stack
  std::optional<CellPosition> caret;
  std::optional<PopupPlace> popup;
  bool tooSmall = false;
};

}  // namespace korvi::platform::tui

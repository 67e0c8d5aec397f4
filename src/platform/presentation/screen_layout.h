// Where everything stands on the screen once it was painted, in the screen's
// own units (terminal cells or window pixels, rows from the top): each
// dialog of the modal stack with its frame's buttons and its controls, the
// open menu's lines, the desktop's folders, the caret. The pointer mapping
// and the keys read it; each screen's painter fills it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/api/os2def.h"

namespace korvi::platform {

// A rectangle of the screen, rows from the top.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  int right() const { return x + width; }
  int bottom() const { return y + height; }
};

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

struct ControlPlace {
  std::size_t index = 0;  // into Dialog::controls
  ScreenRect rect;        // what a click hits: a drop-down's field, else the whole control
};

struct DialogPlace {
  HWND hwnd = NULLHANDLE;
  ScreenRect rect;                     // the dialog with its frame; a minimized one its icon or bar
  bool minimized = false;              // a minimized dialog is only its icon or bar
  std::optional<ScreenRect> titleBar;  // where a drag moves the dialog (a window only)
  std::optional<ScreenRect> systemMenuButton;
  std::optional<ScreenRect> minimizeButton;
  std::vector<ControlPlace> controls;  // painting order: the last hit wins
};

struct PopupPlace {
  ScreenRect lines;    // the open menu's or list's lines
  int itemHeight = 1;  // one line's height
};

struct ScreenLayout {
  std::vector<DialogPlace> dialogs;  // as Desktop::stack
  std::optional<PopupPlace> popup;
  std::vector<ScreenRect> folders;         // each desktop folder's icon and title
  std::optional<ScreenRect> folderWindow;  // the open folder's window
  std::optional<ScreenPoint> caret;        // the waiting dialog's caret, where a screen shows it
  bool tooSmall = false;                   // the terminal cannot show the dialog
};

// The place of control `index` of the waiting dialog (the last of the
// stack), or null.
const ControlPlace* waiting_control_place(const ScreenLayout& layout, std::size_t index);

}  // namespace korvi::platform

// What a graphical backend shows beyond the window services' own state: a
// list box scrolled by the user, an entry field's scrolled text, an open
// system menu or drop-down list, the push button held down by the mouse.
// The renderer reads it and keeps it in range.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/api/os2def.h"

namespace korvi::platform::render {

struct ListScroll {
  std::size_t programTop = 0;  // the Control::topIndex last seen: a new one from the program wins
  std::size_t top = 0;
  int offset = 0;  // pixels scrolled sideways
};

enum class PopupKind { None, SystemMenu, DropDown };

struct Popup {
  PopupKind kind = PopupKind::None;
  HWND owner = NULLHANDLE;    // the dialog (system menu) or the combination box
  std::size_t selected = 0;   // highlighted line
  std::vector<USHORT> items;  // system menu: the commands
};

struct ViewState {
  std::map<HWND, ListScroll> lists;
  std::map<HWND, int> entryScroll;  // pixels of an entry field's text scrolled out at the left
  Popup popup;
  HWND pressed = NULLHANDLE;  // the push button under a held mouse button
  // The titles of the folders on the desktop (from the desktop object store),
  // shown as icons behind the dialogs.
  std::vector<std::string> desktopFolders;
};

}  // namespace korvi::platform::render

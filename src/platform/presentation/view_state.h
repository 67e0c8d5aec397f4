// What a screen shows beyond the window services' own state: a list box
// scrolled by the user, an entry field's scrolled text, an open system menu
// or drop-down list, the push button held down by the pointer, a move or a
// drag under way, the desktop's folders. The painters read it and keep it in
// range; the pointer mapping and the keys change it. Offsets are in the
// screen's own units (cells or pixels).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/os2def.h"
#include "platform/presentation/popup.h"

namespace korvi::platform {

struct ListScroll {
  std::size_t programTop = 0;  // the Control::topIndex last seen: a new one from the program wins
  std::size_t top = 0;
  int offset = 0;  // scrolled sideways
};

// What the user is doing with the pointer held or with Move of the system
// menu: moving the waiting dialog by the arrow keys or by its title bar, or
// dragging a list box's scroll thumb.
enum class TrackKind { None, MoveByKeys, MoveByDrag, VerticalThumb, HorizontalThumb };

struct Tracking {
  TrackKind kind = TrackKind::None;
  HWND hwnd = NULLHANDLE;  // the dialog moved or the list box scrolled
  LONG startX = 0;         // the dialog's lower-left corner when the move began
  LONG startY = 0;
  int anchorX = 0;  // where the pointer went down
  int anchorY = 0;
  std::size_t startTop = 0;  // the list's top line and sideways offset then
  int startOffset = 0;
};

struct ViewState {
  std::map<HWND, ListScroll> lists;
  std::map<HWND, int> entryScroll;  // an entry field's text scrolled out at the left
  Popup popup;
  HWND pressed = NULLHANDLE;  // the push button under a held pointer button
  Tracking tracking;
  // The titles of the folders on the desktop (from the desktop object store),
  // shown as icons behind the dialogs.
  std::vector<std::string> desktopFolders;
  // The titles of the objects in each of those folders, and the folder
  // whose window is open (opened by a double click on its icon), if any.
  std::vector<std::vector<std::string>> folderContents;
  std::optional<std::size_t> openFolder;
};

}  // namespace korvi::platform

// A list box with a horizontal scroll bar whose lines ("Line 0 of a list
// wider than its box, by far", ...) are wider than `rect`, window pixels.
#pragma once

#include <string>

#include "platform/api/pmwin.h"
#include "platform/backend/window_model.h"

namespace korvi::platform::gui {

inline Control wide_list(HWND hwnd, USHORT id, Rect rect, int lines) {
  Control list;
  list.controlClass = ControlClass::ListBox;
  list.hwnd = hwnd;
  list.id = id;
  list.rect = rect;
  list.style = WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL;
  for (int i = 0; i < lines; ++i)
    list.items.push_back("Line " + std::to_string(i) + " of a list wider than its box, by far");
  return list;
}

}  // namespace korvi::platform::gui

// A list box with a horizontal scroll bar whose lines ("Line 0 of a list
// wider than its box, by far", ...) are wider than `rect`, window pixels.
#pragma once

#include <string>

#include "platform/api/pmwin.h"
#include "platform/backend/window_model.h"

namespace korvi::platform::gui {

// The width of the widest lines ("Line 10 ..." and on) in 8.Helv, worked out
// from the glyphs' advances: L 6, i 2, n 6, e 5, a digit 6, o 6, f 4, a 5,
// l 2, s 5, t 4, w 8, d 6, r 4, h 6, b 6, x 6, "," 3, y 5 make the words
// 19 + 12 + 10 + 5 + 13 + 25 + 21 + 11 + 21 + 11 + 13 = 161, and ten blanks
// of 3 add 30.
inline constexpr int WIDE_LINE_PIXELS = 191;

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

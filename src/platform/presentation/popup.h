// A menu open over the waiting dialog: its system menu, or the list of a
// drop-down combination box. The backends keep it beside the window
// services' state, which knows nothing of it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/api/os2def.h"

namespace korvi::platform {

enum class PopupKind { None, SystemMenu, DropDown };

struct Popup {
  PopupKind kind = PopupKind::None;
  HWND owner = NULLHANDLE;    // the dialog (system menu) or the combination box
  std::size_t selected = 0;   // highlighted line
  std::vector<USHORT> items;  // system menu: the commands
};

}  // namespace korvi::platform

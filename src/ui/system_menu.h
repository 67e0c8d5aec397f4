// Leaves only Restore, Move, Close and the window-list item in a dialog's
// system menu, in their order.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

void trim_system_menu(HWND dialog);

}  // namespace korvi

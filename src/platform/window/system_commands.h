// Which items of a dialog's system menu can be chosen now. The menu holds
// every item the program left in it; those that its frame or its state do
// not allow show greyed and do nothing:
// - Restore only while the dialog is minimized;
// - Size only with a sizing border (a dialog border has none), Maximize only
//   with a maximize button, Hide only with a hide button;
// - Minimize only with a minimize or hide button, while not minimized, and
//   never on a dialog owned by another: a modal dialog minimized alone would
//   leave its owner blocked on the screen, so its Minimize is greyed;
// - Move, Close and the window list always.
#pragma once

#include "platform/api/os2def.h"
#include "platform/backend/window_model.h"

namespace korvi::platform {

bool system_command_enabled(const Dialog& dialog, USHORT command);

}  // namespace korvi::platform

// Moves a window to the middle of the screen, size unchanged.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

void centre_on_screen(HWND window);

}  // namespace korvi

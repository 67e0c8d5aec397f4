// The registered resources of the program (resources.h), looked up by id by
// the window-services core and read by the backends to draw icons.
#pragma once

#include "platform/api/os2def.h"
#include "platform/api/resources.h"

namespace korvi::platform {

// Null when no template or icon of that id was registered.
const DialogTemplate* find_dialog_template(USHORT id);
const IconResource* find_icon(USHORT id);

// Forgets every registration (for platform_reset_for_tests).
void clear_resources();

}  // namespace korvi::platform

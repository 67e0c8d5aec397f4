// The wizard's process-wide handles, used by every piece that writes into the
// wizard dialog or shows the program icon.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

// The wizard dialog; set first thing in its initialisation.
extern HWND wizardDialog;
// The program icon (pointer resource 100), loaded by the wizard's
// initialisation and destroyed just before the dialog ends.
extern HPOINTER appIcon;

}  // namespace korvi

#include "core/wizard_handles.h"

namespace korvi {

HWND wizardDialog = NULLHANDLE;
HPOINTER appIcon = NULLHANDLE;

}  // namespace korvi

#include "core/process_records.h"

namespace korvi {

HWND wizardDialog = NULLHANDLE;
HPOINTER appIcon = NULLHANDLE;

}  // namespace korvi

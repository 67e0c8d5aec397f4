// Pointers (icons) loaded from the program's registered icon resources.
#include "platform/api/pmwin.h"
#include "platform/window/resource_table.h"
#include "platform/window/window_core.h"

using namespace korvi::platform;

HPOINTER WinLoadPointer(HWND /*desktop*/, HMODULE /*module*/, ULONG id) {
  if (find_icon(static_cast<USHORT>(id)) == nullptr) return NULLHANDLE;
  return add_pointer(static_cast<USHORT>(id));
}

BOOL WinDestroyPointer(HPOINTER pointer) { return remove_pointer(pointer) ? TRUE : FALSE; }

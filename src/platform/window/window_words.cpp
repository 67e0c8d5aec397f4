// Window words: the one pointer a dialog keeps for its procedure.
#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"

using namespace korvi::platform;

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID pointer) {
  Dialog* dialog = find_dialog(hwnd);
  if (dialog == nullptr || index != QWL_USER) return FALSE;
  dialog->userPointer = pointer;
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  const Dialog* dialog = find_dialog(hwnd);
  if (dialog == nullptr || index != QWL_USER) return nullptr;
  return dialog->userPointer;
}

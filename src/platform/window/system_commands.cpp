/*
 * Decides whether a system menu item can be chosen from the dialog's frame flags, minimized state
 * and owner, changing nothing.
 */
#include "platform/window/system_commands.h"

#include "platform/api/pmwin.h"

namespace korvi::platform {
namespace {

// One matching bit is enough, so Minimize can pass two flags and accept either.
bool has(const Dialog& dialog, ULONG frameControls) {
  return (dialog.frameFlags & frameControls) != 0;
}

// A dialog's owner is the desktop or another dialog.
bool owned_by_a_dialog(const Dialog& dialog) {
  return dialog.owner != NULLHANDLE && dialog.owner != HWND_DESKTOP;
}

}  // namespace

bool system_command_enabled(const Dialog& dialog, USHORT command) {
  switch (command) {
    case SC_RESTORE: return dialog.minimized;
    case SC_SIZE: return has(dialog, FCF_SIZEBORDER) && !dialog.minimized;
    case SC_MAXIMIZE: return has(dialog, FCF_MAXBUTTON);
    // Like Minimize, Hide is refused on a dialog owned by another.
    case SC_HIDE: return has(dialog, FCF_HIDEBUTTON) && !owned_by_a_dialog(dialog);
    case SC_MINIMIZE:
      return has(dialog, FCF_MINBUTTON | FCF_HIDEBUTTON) && !dialog.minimized &&
             !owned_by_a_dialog(dialog);
    default: return true;
  }
}

}  // namespace korvi::platform

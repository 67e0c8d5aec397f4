#include "ui/system_menu.h"

#include "platform/api/pmwin.h"

namespace korvi {
namespace {

bool is_kept(USHORT id) {
  return id == SC_MOVE || id == SC_CLOSE || id == SC_RESTORE || id == SC_TASKMANAGER;
}

}  // namespace

void trim_system_menu(HWND dialog) {
  const HWND systemMenu = WinWindowFromID(dialog, FID_SYSMENU);
  MENUITEM item{};
  WinSendMsg(systemMenu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item));
  const HWND commands = item.hwndSubMenu;
  if (commands == NULLHANDLE) return;

  // A deleted item's successor moves up into its position, so the position
  // advances only past a kept item.
  USHORT position = 0;
  for (;;) {
    const USHORT id =
        SHORT1FROMMR(WinSendMsg(commands, MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID));
    if (id == MIT_ERROR) return;
    if (is_kept(id)) {
      ++position;
    } else {
      WinSendMsg(commands, MM_DELETEITEM, MPFROM2SHORT(id, FALSE), MPVOID);
    }
  }
}

}  // namespace korvi

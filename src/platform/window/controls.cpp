// Control texts, visibility, enabling, and the messages of list boxes,
// combination boxes, entry fields and the system menu.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

std::string number(long long value) { return transcript_number(value); }

void record_flag(const char* line, const ControlRef& ref, bool value) {
  transcript_line(
      {line, number(ref.dialog->templateId), number(ref.control->id), number(value ? 1 : 0)});
}

// A window of a dialog: the dialog itself (control null) or one of its controls.
ControlRef find_window(HWND hwnd) {
  if (Dialog* dialog = find_dialog(hwnd)) return {dialog, nullptr};
  return find_control(hwnd);
}

bool is_list(const Control& control) {
  return control.controlClass == ControlClass::ListBox ||
         control.controlClass == ControlClass::ComboBox;
}

MRESULT insert_item(const ControlRef& ref, MPARAM mp1, MPARAM mp2) {
  Control& list = *ref.control;
  auto index = static_cast<SHORT>(SHORT1FROMMP(mp1));
  const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
  std::string line = text != nullptr ? text : "";
  std::size_t at = index == LIT_END || index < 0
                       ? list.items.size()
                       : std::min<std::size_t>(static_cast<std::size_t>(index), list.items.size());
  list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(at), line);
  transcript_line({"list", number(ref.dialog->templateId), number(list.id), line});
  desktop_changed();
  return MRFROMLONG(static_cast<ULONG>(at));
}

// The transcript keeps the index asked for; the list itself cannot start
// below its last line.
MRESULT set_top_index(const ControlRef& ref, MPARAM mp1) {
  Control& list = *ref.control;
  auto index = static_cast<SHORT>(SHORT1FROMMP(mp1));
  transcript_line({"top", number(ref.dialog->templateId), number(list.id), number(index)});
  std::size_t last = list.items.empty() ? 0 : list.items.size() - 1;
  list.topIndex = index < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(index), last);
  desktop_changed();
  return MRFROMLONG(index >= 0 && static_cast<std::size_t>(index) < list.items.size() ? TRUE
                                                                                      : FALSE);
}

MRESULT control_message(const ControlRef& ref, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Control& control = *ref.control;
  if (is_list(control)) {
    switch (msg) {
      case LM_INSERTITEM: return insert_item(ref, mp1, mp2);
      case LM_QUERYITEMCOUNT: return MRFROMLONG(static_cast<ULONG>(control.items.size()));
      case LM_SETTOPINDEX: return set_top_index(ref, mp1);
      case LM_QUERYTOPINDEX: return MRFROMLONG(static_cast<ULONG>(control.topIndex));
      default: return MRFROMLONG(0);
    }
  }
  if (control.controlClass == ControlClass::EntryField && msg == EM_SETTEXTLIMIT) {
    control.textLimit = SHORT1FROMMP(mp1);
    return MRFROMLONG(TRUE);
  }
  return MRFROMLONG(0);
}

SHORT position_of(const std::vector<USHORT>& items, USHORT id) {
  auto found = std::find(items.begin(), items.end(), id);
  return found == items.end() ? -1 : static_cast<SHORT>(found - items.begin());
}

// The system menu holds one item, SC_SYSMENU, whose submenu holds the commands.
MRESULT menu_message(const MenuRef& ref, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Dialog& dialog = *ref.dialog;
  std::vector<USHORT>& commands = dialog.systemMenu;
  USHORT id = SHORT1FROMMP(mp1);
  bool searchSubmenus = SHORT2FROMMP(mp1) != FALSE;
  switch (msg) {
    case MM_QUERYITEM: {
      auto* item = static_cast<MENUITEM*>(PVOIDFROMMP(mp2));
      if (item == nullptr) return MRFROMLONG(FALSE);
      bool topLevel = !ref.submenu && id == SC_SYSMENU;
      bool inCommands = (ref.submenu || searchSubmenus) && position_of(commands, id) >= 0;
      if (!topLevel && !inCommands) return MRFROMLONG(FALSE);
      *item = MENUITEM{};
      item->id = id;
      item->iPosition = topLevel ? 0 : position_of(commands, id);
      item->hwndSubMenu = topLevel ? dialog.systemSubmenuWindow : NULLHANDLE;
      return MRFROMLONG(TRUE);
    }
    case MM_ITEMIDFROMPOSITION: {
      auto position = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (!ref.submenu) return MRFROMSHORT(position == 0 ? SC_SYSMENU : MIT_ERROR);
      if (position < 0 || static_cast<std::size_t>(position) >= commands.size())
        return MRFROMSHORT(MIT_ERROR);
      return MRFROMSHORT(commands[static_cast<std::size_t>(position)]);
    }
    case MM_DELETEITEM:
      if (ref.submenu || searchSubmenus) std::erase(commands, id);
      desktop_changed();
      return MRFROMLONG(static_cast<ULONG>(commands.size()));
    default: return MRFROMLONG(0);
  }
}

}  // namespace

void append_list_item(Dialog& dialog, Control& list, const std::string& line) {
  list.items.push_back(line);
  transcript_line({"list", number(dialog.templateId), number(list.id), line});
  desktop_changed();
}

}  // namespace korvi::platform

using namespace korvi::platform;

BOOL WinSetDlgItemText(HWND dialogHandle, ULONG id, PCSZ text) {
  Dialog* dialog = find_dialog(dialogHandle);
  Control* control = dialog != nullptr ? find_item(*dialog, id) : nullptr;
  if (control == nullptr) return FALSE;
  control->text = text != nullptr ? text : "";
  // A text the program sets is shown from its start, the caret before it,
  // as the platform does: a view scrolled for a longer text would show
  // nothing of a short one.
  control->caret = 0;
  control->scroll = 0;
  transcript_line({"text", number(dialog->templateId), number(control->id), control->text});
  desktop_changed();
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer) {
  ControlRef item = find_window(hwnd);
  if (item.dialog == nullptr || buffer == nullptr || bufferSize <= 0) return 0;
  const std::string& text = item.control != nullptr ? item.control->text : item.dialog->caption;
  std::size_t length = std::min(text.size(), static_cast<std::size_t>(bufferSize) - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return static_cast<LONG>(length);
}

HWND WinWindowFromID(HWND parent, ULONG id) {
  Dialog* dialog = find_dialog(parent);
  if (dialog == nullptr) return NULLHANDLE;
  if (id == FID_SYSMENU) return dialog->systemMenuWindow;
  Control* control = find_item(*dialog, id);
  return control != nullptr ? control->hwnd : NULLHANDLE;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
  ControlRef ref = find_control(hwnd);
  if (ref.control == nullptr) return find_dialog(hwnd) != nullptr ? TRUE : FALSE;
  bool visible = show != FALSE;
  if (ref.control->visible != visible) {
    ref.control->visible = visible;
    record_flag("show", ref, visible);
    desktop_changed();
  }
  return TRUE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL enable) {
  ControlRef ref = find_control(hwnd);
  if (ref.control == nullptr) return FALSE;
  bool enabled = enable != FALSE;
  if (ref.control->enabled != enabled) {
    ref.control->enabled = enabled;
    record_flag("enable", ref, enabled);
    desktop_changed();
  }
  return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (Dialog* dialog = find_dialog(hwnd)) return send_to_dialog(*dialog, msg, mp1, mp2);
  ControlRef ref = find_control(hwnd);
  if (ref.control != nullptr) return control_message(ref, msg, mp1, mp2);
  MenuRef menu = find_menu(hwnd);
  if (menu.dialog != nullptr) return menu_message(menu, msg, mp1, mp2);
  return MRFROMLONG(0);
}

MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinSendMsg(WinWindowFromID(dialog, id), msg, mp1, mp2);
}

// Modal dialogs from templates and their default processing.
#include <cstdio>
#include <iterator>
#include <memory>

#include "platform/api/pmwin.h"
#include "platform/window/resource_table.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

// The platform's usual system menu, in its order.
constexpr USHORT SYSTEM_MENU_ITEMS[] = {SC_RESTORE,  SC_MOVE, SC_SIZE,  SC_MINIMIZE,
                                        SC_MAXIMIZE, SC_HIDE, SC_CLOSE, SC_TASKMANAGER};

Rect to_pixels(const DialogItem& item) {
  return Rect{item.x * DIALOG_UNIT_X, item.y * DIALOG_UNIT_Y, item.cx * DIALOG_UNIT_X,
              item.cy * DIALOG_UNIT_Y};
}

Control make_control(const DialogItem& item) {
  Control control;
  control.controlClass = item.controlClass;
  control.id = item.id;
  control.hwnd = new_handle();
  control.rect = to_pixels(item);
  control.text = item.text != nullptr ? item.text : "";
  control.style = item.style;
  control.visible = (item.style & WS_VISIBLE) != 0;
  control.enabled = (item.style & WS_DISABLED) == 0;
  control.resource = item.resource;
  if ((item.style & SS_KIND_MASK) == SS_ICON && item.controlClass == ControlClass::Static)
    control.iconImage = find_icon(item.resource);
  return control;
}

bool can_take_focus(const Control& control) {
  return (control.style & WS_TABSTOP) != 0 && control.visible && control.enabled;
}

}  // namespace

void settle_focus(Dialog& dialog) {
  if (dialog.focus != NO_INDEX && can_take_focus(dialog.controls[dialog.focus])) return;
  dialog.focus = NO_INDEX;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    if (can_take_focus(dialog.controls[i])) {
      dialog.focus = i;
      return;
    }
  }
}

std::unique_ptr<Dialog> create_dialog(const DialogTemplate& dialogTemplate, DialogKind kind,
                                      HWND owner, PFNWP proc) {
  auto dialog = std::make_unique<Dialog>();
  dialog->kind = kind;
  dialog->templateId = dialogTemplate.id;
  dialog->hwnd = new_handle();
  dialog->owner = owner;
  dialog->proc = proc;
  if (!dialogTemplate.items.empty()) {
    const DialogItem& frame = dialogTemplate.items.front();
    dialog->frame = to_pixels(frame);
    dialog->caption = frame.text != nullptr ? frame.text : "";
    dialog->style = frame.style;
    dialog->frameFlags = frame.frameFlags;
  }
  if ((dialog->frameFlags & FCF_SYSMENU) != 0) {
    dialog->systemMenu.assign(std::begin(SYSTEM_MENU_ITEMS), std::end(SYSTEM_MENU_ITEMS));
    dialog->systemMenuWindow = new_handle();
    dialog->systemSubmenuWindow = new_handle();
  }
  for (std::size_t i = 1; i < dialogTemplate.items.size(); ++i) {
    const DialogItem& item = dialogTemplate.items[i];
    if (item.controlClass == ControlClass::Frame) continue;
    dialog->controls.push_back(make_control(item));
  }
  for (const Control& control : dialog->controls) {
    if (dialog->defaultButton == 0 && control.controlClass == ControlClass::PushButton &&
        (control.style & BS_DEFAULT) != 0) {
      dialog->defaultButton = control.id;
    }
  }
  settle_focus(*dialog);
  return dialog;
}

}  // namespace korvi::platform

using namespace korvi::platform;

ULONG WinDlgBox(HWND /*parent*/, HWND owner, PFNWP dialogProc, HMODULE /*module*/, ULONG id,
                void* createParams) {
  const DialogTemplate* found = find_dialog_template(static_cast<USHORT>(id));
  if (found == nullptr) {
    std::fprintf(stderr, "korvinst: no dialog template %lu\n", static_cast<unsigned long>(id));
    return DID_ERROR;
  }
  return run_modal(create_dialog(*found, DialogKind::Template, owner, dialogProc), createParams);
}

BOOL WinDismissDlg(HWND hwnd, ULONG result) {
  Dialog* dialog = find_dialog(hwnd);
  if (dialog == nullptr) return FALSE;
  dialog->dismissed = true;
  dialog->result = result;
  return TRUE;
}

// The default processing of a dialog: the system menu's Close becomes the
// Cancel command, Minimize and Restore act on the frame, WM_SETICON sets the
// frame's icon; everything else (WM_PAINT included: the controls draw
// themselves) needs nothing and answers 0.
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Dialog* dialog = find_dialog(hwnd);
  if (dialog == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_SYSCOMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
          send_to_dialog(*dialog, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(DID_CANCEL)),
                         MPFROM2SHORT(CMDSRC_MENU, FALSE));
          break;
        case SC_MINIMIZE: set_minimized(*dialog, true); break;
        case SC_RESTORE: set_minimized(*dialog, false); break;
        default: break;  // Move: the position stays (no mouse here)
      }
      return MRFROMLONG(0);
    case WM_SETICON:
      dialog->icon = LONGFROMMP(mp1);
      dialog->iconImage = pointer_icon(dialog->icon);
      desktop_changed();
      return MRFROMLONG(TRUE);
    default: return MRFROMLONG(0);
  }
}

MRESULT WinDefWindowProc(HWND /*hwnd*/, ULONG /*msg*/, MPARAM /*mp1*/, MPARAM /*mp2*/) {
  return MRFROMLONG(0);
}

/*
 * Asks a yes/no question in a modal dialog: the text travels as the creation parameter to
 * WM_INITDLG, and the answer comes back as the value given to WinDismissDlg.
 */
#include "ui/confirmation_box.h"

#include "core/process_records.h"
#include "platform/api/pmwin.h"
#include "ui/res/control_ids.h"

namespace korvi {
namespace {

constexpr HMODULE OWN_RESOURCES = 0;

MRESULT show_question(HWND hwnd, MPARAM creationParameter) {
  const auto* question = static_cast<const char*>(PVOIDFROMMP(creationParameter));
  WinSetDlgItemText(hwnd, QUESTION_TEXT_ID, question != nullptr ? question : "");
  WinSendMsg(hwnd, WM_SETICON, MPFROMLONG(appIcon), MPVOID);
  // Zero reports that the focus was not moved here, so the dialog keeps its default focus.
  return MRFROMLONG(0);
}

}  // namespace

// Blocks until the box is dismissed, so `question` has to stay valid only during this call.
ULONG ask_confirmation(HWND owner, const char* question) {
  // The box only reads the question; the creation parameter is untyped.
  return WinDlgBox(HWND_DESKTOP, owner, confirm_dialog_proc, OWN_RESOURCES, CONFIRMATION_DIALOG_ID,
                   const_cast<char*>(question));
}

MRESULT confirm_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) return show_question(hwnd, mp2);
  if (msg == WM_COMMAND) {
    switch (SHORT1FROMMP(mp1)) {
      case YES_BUTTON_ID: WinDismissDlg(hwnd, ANSWER_YES); return MRFROMLONG(0);
      // Esc shares the No answer, so that key cannot confirm.
      case NO_BUTTON_ID:
      case DID_CANCEL:  // Esc
        WinDismissDlg(hwnd, ANSWER_NO);
        return MRFROMLONG(0);
      default: break;
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace korvi

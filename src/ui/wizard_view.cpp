/*
 * Turns the wizard's scrolling, text and visibility changes into window calls on its controls, and
 * reads the target field back into the caller's buffer.
 */
#include "core/wizard_view.h"

#include "core/process_records.h"
#include "platform/api/pmwin.h"
#include "ui/res/control_ids.h"

namespace korvi {

// Takes no handle: it goes through the global wizardDialog, which must already name the dialog.
void scroll_messages_to_top() {
  WinSendDlgItemMsg(wizardDialog, MESSAGE_LIST_ID, LM_SETTOPINDEX, MPFROMSHORT(0), MPVOID);
}

void set_intro_line(HWND wizard, const char* text) {
  WinSetDlgItemText(wizard, INTRO_LINE_ID, text);
}

void set_prompt_line(HWND wizard, const char* text) {
  WinSetDlgItemText(wizard, PROMPT_LINE_ID, text);
}

void hide_target_entry(HWND wizard) {
  WinShowWindow(WinWindowFromID(wizard, TARGET_FIELD_ID), FALSE);
  WinShowWindow(WinWindowFromID(wizard, BROWSE_BUTTON_ID), FALSE);
}

void query_target_field(HWND wizard, LONG size, char* text) {
  WinQueryWindowText(WinWindowFromID(wizard, TARGET_FIELD_ID), size, text);
}

}  // namespace korvi

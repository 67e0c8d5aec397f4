// The installer's yes/no question: dialog template 5003 with the question in
// static 5004, a warning icon and the program icon; No is the default button.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

inline constexpr ULONG CONFIRMATION_DIALOG_ID = 5003;

// Runs the box modally, owned by `owner`; answers 1 for Yes, 0 for No or Esc,
// or the platform's error result when the box cannot run (callers test for 0
// only). The caller keeps `question`.
ULONG ask_confirmation(HWND owner, const char* question);

MRESULT confirm_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvi

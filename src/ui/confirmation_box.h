// The installer's yes/no question: dialog template 5003 with the question in
// static 5004, a warning icon and the program icon; No is the default button.
#pragma once

#include "core/wizard_view.h"
#include "platform/api/os2def.h"

namespace korvi {

inline constexpr ULONG CONFIRMATION_DIALOG_ID = 5003;

MRESULT confirm_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvi

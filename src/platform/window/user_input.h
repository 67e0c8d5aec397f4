// What a backend may change while the user works in the waiting dialog: the
// focus, an entry field's text and caret, a list's selection, the dialog's
// place. Everything else it reads from the window model (backend.h); the
// limits and the transcript are kept here.
#pragma once

#include <cstddef>
#include <string>

#include "platform/api/os2def.h"

namespace korvi::platform {

// Moves the focus to control `index` of `dialog` (ignored when the control
// is hidden, disabled or out of range).
void user_set_focus(HWND dialog, std::size_t index);
// The user edited entry field `field`: its text becomes `text`, cut to the
// field's limit, with the caret at `caret` (kept inside the text).
void user_edit_entry(HWND field, const std::string& text, std::size_t caret);
// The user selected line `index` of list box or combination box `control`.
void user_select_item(HWND control, std::size_t index);
// The user moved dialog `dialog` to lower-left corner (x, y), screen pixels;
// kept whole on the screen, so that its title bar can always be reached.
// The program is told nothing, as the installer's dialogs ask for their
// position when they need it.
void user_move_dialog(HWND dialog, LONG x, LONG y);

}  // namespace korvi::platform

// The window-services core: the process-wide window table and backend of the
// stand-in, and the entry points a backend uses while the user edits.
//
// The platform calls (pmwin.h, pmgpi.h, pmstddlg.h) are implemented on top of
// this; the installer never includes this header.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/window_model.h"

namespace korvi::platform {

// Forgets every dialog, timer, pointer, registered resource and the backend,
// and lets the next WinInitialize read KORVI_UI, KORVI_SCRIPT and
// KORVI_TRANSCRIPT again. For tests and in-process runs.
void platform_reset_for_tests();

// Uses `backend` instead of choosing one (until the next reset): for tests
// and harnesses that drive the core themselves.
void install_backend(std::unique_ptr<Backend> backend);

// The backend in use; chosen on first use when WinInitialize was not called.
Backend& current_backend();

const Desktop& desktop();
// The open dialog with handle `hwnd`, or null.
Dialog* find_dialog(HWND hwnd);

// ---- Entry points for a backend, while the user works in the waiting dialog.

// Moves the focus to control `index` of `dialog` (ignored when the control
// is hidden, disabled or out of range).
void user_set_focus(HWND dialog, std::size_t index);
// The user edited entry field `field`: its text becomes `text`, cut to the
// field's limit, with the caret at `caret` (kept inside the text).
void user_edit_entry(HWND field, const std::string& text, std::size_t caret);
// The user selected line `index` of list box or combination box `control`.
void user_select_item(HWND control, std::size_t index);

}  // namespace korvi::platform

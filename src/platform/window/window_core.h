// The window-services core: the process-wide window table and backend of the
// stand-in, for the window services' own files, the base services and the
// tests. A backend uses user_input.h alone.
//
// The platform calls (pmwin.h, pmgpi.h, pmstddlg.h) are implemented on top of
// this; the installer never includes this header.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/api/resources.h"
#include "platform/backend/window_model.h"
#include "platform/window/user_input.h"

namespace korvi::platform {

// Forgets every dialog, timer, pointer, registered resource and the backend,
// and lets the next WinInitialize read KORVI_UI and KORVI_SCRIPT again
// (the window services' part of platform_reset_for_tests, entry/test_reset.h).
void reset_window_services();

// Uses `backend` instead of choosing one (until the next reset): for tests
// and harnesses that drive the core themselves.
void install_backend(std::unique_ptr<Backend> backend);

// The backend in use; chosen on first use when WinInitialize was not called.
Backend& current_backend();

const Desktop& desktop();
// The open dialog with handle `hwnd`, or null.
Dialog* find_dialog(HWND hwnd);

// The icon of a pointer handle from WinLoadPointer (a dialog's icon), or null.
const IconResource* pointer_icon(HPOINTER pointer);

// ---- For the stand-in's own window-services files ------------------------

// The backend in use, or null when none was chosen yet (no terminal is
// started just to be shut down).
Backend* active_backend();

// A dialog made from a template: frame, system menu, controls in template
// order (handles given, positions in pixels), focus on the first visible,
// enabled tab stop, the first BS_DEFAULT button as the default.
std::unique_ptr<Dialog> create_dialog(const DialogTemplate& dialogTemplate, DialogKind kind,
                                      HWND owner, PFNWP proc);

// Moves the focus on to the first visible, enabled tab stop when the control
// that has it was hidden or disabled (as the initialisation may do).
void settle_focus(Dialog& dialog);

// A fresh handle for a window, presentation space, pointer or queue (never
// one of the reserved HWND_* values, never 0).
LHANDLE new_handle();

// Runs `dialog` modally: puts it on the modal stack, sends WM_INITDLG (mp1
// the focus control, mp2 `createParams`) and the first WM_PAINT, then hands
// the backend's events to it until WinDismissDlg or the end of input
// (result DID_ERROR), takes it off the stack, stops its timers and repaints
// the dialog below. Answers the result.
ULONG run_modal(std::unique_ptr<Dialog> dialog, void* createParams);

// Applies one input event to the waiting dialog (dialog_input.cpp); an event
// that cannot be done goes back to the backend's reject() and ends the input.
void apply_event(Dialog& waiting, const InputEvent& event);
// After the end of input every wait answers the error result.
void end_input();
bool input_has_ended();

// Sends a message to a dialog's procedure (WinDefDlgProc when it has none).
MRESULT send_to_dialog(Dialog& dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// WM_PAINT, with the dialog's drawing list cleared first (also while it is
// minimized: the procedure decides what to paint then).
void paint_dialog(Dialog& dialog);

// Minimizes or restores the frame: WM_MINMAXFRAME with an SWP whose fl holds
// SWP_MINIMIZE or SWP_RESTORE, then WM_PAINT.
void set_minimized(Dialog& dialog, bool minimized);

// Something shown changed: the backend presents the desktop again (at the
// end of the outermost ChangesHeld, when one lives).
void desktop_changed();

// While one lives, the changes are held and presented once at its end: a
// dialog's WM_PAINT, its opening until its first paint.
class ChangesHeld {
 public:
  ChangesHeld();
  ~ChangesHeld();
  ChangesHeld(const ChangesHeld&) = delete;
  ChangesHeld& operator=(const ChangesHeld&) = delete;
};

struct ControlRef {
  Dialog* dialog = nullptr;
  Control* control = nullptr;
};
// The control with handle `hwnd`, or nulls.
ControlRef find_control(HWND hwnd);
// The first control of `dialog` with id `id`, or null.
Control* find_item(Dialog& dialog, ULONG id);

// Appends a line to a list box or combination box (the transcript's `list`).
void append_list_item(Dialog& dialog, Control& list, const std::string& line);

// The system menu (FID_SYSMENU) and its submenu (the SC_SYSMENU item's) are
// windows of their own; each dialog has one handle for each.
struct MenuRef {
  Dialog* dialog = nullptr;
  bool submenu = false;
};
MenuRef find_menu(HWND hwnd);

// Running timers (WinStartTimer); a dialog's end stops its own.
std::vector<Timer>& running_timers();

// A presentation space: its window, colour and current position.
struct PresentationSpace {
  HWND hwnd = NULLHANDLE;
  LONG colour = 0;
  POINTL position{0, 0};
};
HPS open_presentation_space(HWND hwnd);
PresentationSpace* find_presentation_space(HPS ps);
bool close_presentation_space(HPS ps);

HPOINTER add_pointer(USHORT iconId);
bool remove_pointer(HPOINTER pointer);

// The standard file dialog's behaviour (file_dialog.cpp) on a FileDialog.
// Each answers an empty text when done, else why it cannot be done.
std::string file_dialog_choose_drive(Dialog& dialog, const std::string& letter);
std::string file_dialog_open_directory(Dialog& dialog, const std::string& name);

}  // namespace korvi::platform

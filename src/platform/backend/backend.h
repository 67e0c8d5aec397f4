// The interface between the window-services core and a backend.
//
// The core owns the modal loops and every platform semantic (WM_INITDLG,
// WM_COMMAND, default processing, timers, the message box's answer). A
// backend only presents the Desktop and hands the user's input back as
// events, one at a time. The core checks each event again (a button that is
// missing, hidden or disabled is not pushed) and tells the backend through
// reject() when one cannot be done.
//
// A backend may change a dialog's focus and an entry field's text and caret
// while the user edits, but only through the core's user_* calls
// (window_core.h), so that limits and the transcript are kept.
#pragma once

#include <memory>
#include <string>

#include "platform/api/os2def.h"
#include "platform/backend/window_model.h"

namespace korvi::platform {

enum class EventKind {
  Press,       // push button `id`, or (id 0) the push button whose text is `text`
  Type,        // entry field `id` gets `text` (the field's limit applies)
  SysCommand,  // `command`: SC_CLOSE, SC_MINIMIZE, SC_RESTORE or SC_MOVE (ignored)
  Escape,      // the Esc key: the Cancel command
  Enter,       // the Enter key: pushes the focused push button, else the default one
  Drive,       // file dialog: choose drive `text` (one letter)
  Dir,         // file dialog: open directory `text` of the directory list ("..": up)
  Timer,       // timer `timerId` of window `hwnd` is due: WM_TIMER
  Wait,        // no input; time passes
  EndOfInput,  // no more input: every wait from now on answers the error result
};

struct InputEvent {
  EventKind kind = EventKind::Wait;
  USHORT id = 0;
  std::string text;
  USHORT command = 0;
  HWND hwnd = NULLHANDLE;
  ULONG timerId = 0;
  // Where the event came from, for the error line ("script line 7").
  std::string origin;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // The screen in pixels (SV_CXSCREEN, SV_CYSCREEN).
  virtual Size screen_size() const = 0;

  // The next input for desktop.stack.back(), the dialog that waits. Timers
  // are due as the backend decides: the headless backend makes every running
  // timer due once before each scripted action. After EndOfInput the core
  // asks no more.
  virtual InputEvent next_event(const Desktop& desktop) = 0;

  // The core could not do `event` on `waiting` (no such button, hidden,
  // disabled, not a file dialog...). `why` says what. The backend reports it
  // and answers EndOfInput from now on.
  virtual void reject(const InputEvent& event, const Dialog& waiting, const std::string& why) = 0;

  // The desktop changed (a dialog opened or closed, a control changed, a
  // drawing call). The terminal redraws; headless shows nothing.
  virtual void present(const Desktop& desktop) = 0;

  // DosBeep: the terminal's bell; headless is silent.
  virtual void beep(ULONG frequencyHz, ULONG durationMs) = 0;

  // The process ends or the window services are taken down: restore the
  // terminal. May be called more than once.
  virtual void shutdown() = 0;
};

// The one place that picks a backend. KORVI_UNATTENDED=1: headless with the
// program's answerer (no answerer: one line, exit 2). Else KORVI_UI=gui, tui
// or headless (another value: headless, with a line saying so); without it
// the window when a display is set (DISPLAY or WAYLAND_DISPLAY), then the
// terminal when standard input and output are terminals (TERM set and not
// "dumb"), else headless with KORVI_SCRIPT. A window or terminal asked for by
// name that cannot start ends the run (exit 255); chosen on its own, the
// choice goes on to the next. With neither a terminal nor KORVI_SCRIPT there
// is nothing to show the program on: one line says so and the process ends
// (exit 255).
std::unique_ptr<Backend> choose_backend();

}  // namespace korvi::platform

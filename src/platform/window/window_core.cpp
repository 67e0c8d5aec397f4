/*
 * Keeps the window services' state in one static record and runs dialogs modally on it. run_modal
 * puts a dialog on the stack, lets its procedure initialise and paint it, feeds it backend events
 * until it is dismissed or the input ends, and then destroys it. Changes to the model reach the
 * screen through desktop_changed, and a ChangesHeld object gathers several of them into one
 * present. Windows, presentation spaces and pointers are found by handle, so one that has been
 * closed is simply not found.
 */
#include "platform/window/window_core.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "platform/desktop/store_session.h"
#include "platform/backend/run_log.h"
#include "platform/window/resource_table.h"
#include "platform/harness/transcript.h"

namespace korvi::platform {
namespace {

// Handles below this are the reserved HWND_* values.
constexpr LHANDLE FIRST_HANDLE = 0x100;

// The stand-in's window table: every process-wide record of the window
// services lives here.
struct CoreState {
  // Owns the dialogs, while desktop.stack holds plain pointers to them. The unique_ptr keeps a
  // dialog's address the same when this vector grows, which run_modal relies on while dialogs
  // nest.
  std::vector<std::unique_ptr<Dialog>> dialogs;  // open dialogs, in modal order
  Desktop desktop;
  std::unique_ptr<Backend> backend;
  // Set by install_backend alone; WinInitialize then keeps that backend instead of choosing a new
  // one.
  bool backendInstalled = false;
  bool inputEnded = false;
  // One counter serves windows, presentation spaces, pointers and anchor blocks, and only a reset
  // turns it back, so a closed handle is not given out again before that.
  LHANDLE nextHandle = FIRST_HANDLE;
  std::map<HPS, PresentationSpace> presentationSpaces;
  std::map<HPOINTER, USHORT> pointers;  // handle -> icon resource id
  // While a dialog paints or is made ready, its drawing calls are one change:
  // the screen shows the result once, not each box on the way.
  int changesHeld = 0;
  // Notes that a change came in during a hold, so that the end of the hold knows whether to
  // present.
  bool changeHeld = false;
};

CoreState& core() {
  static CoreState state;
  return state;
}

// The backend must not be null, as its screen size is read at once.
void use_backend(std::unique_ptr<Backend> backend) {
  CoreState& state = core();
  state.backend = std::move(backend);
  state.desktop.screen = state.backend->screen_size();
}

}  // namespace

void reset_window_services() {
  CoreState& state = core();
  // Shut down first, since the assignment below destroys the backend along with all open dialogs
  // and handles.
  if (state.backend) state.backend->shutdown();
  state = CoreState{};
  clear_resources();
}

void install_backend(std::unique_ptr<Backend> backend) {
  use_backend(std::move(backend));
  core().backendInstalled = true;
}

// Chooses a backend on first use; active_backend instead answers null when there is none yet.
Backend& current_backend() {
  CoreState& state = core();
  if (!state.backend) use_backend(choose_backend());
  return *state.backend;
}

Backend* active_backend() { return core().backend.get(); }

const Desktop& desktop() { return core().desktop; }

Dialog* find_dialog(HWND hwnd) {
  for (auto& dialog : core().dialogs) {
    if (dialog->hwnd == hwnd) return dialog.get();
  }
  return nullptr;
}

LHANDLE new_handle() { return core().nextHandle++; }

void desktop_changed() {
  CoreState& state = core();
  if (state.changesHeld > 0) {
    state.changeHeld = true;
  } else if (state.backend) {
    state.backend->present(state.desktop);
  }
  // The run log is told of every change, also of those the screen does not show because they are
  // held.
  if (RunLog* log = run_log()) log->shown(state.desktop);
}

ChangesHeld::ChangesHeld() { ++core().changesHeld; }

ChangesHeld::~ChangesHeld() {
  CoreState& state = core();
  // Holds nest, and only the outermost one presents. When a paint inside run_modal's opening ends,
  // the count goes from 2 to 1 and nothing is shown; when the opening ends, it reaches 0 and the
  // screen is drawn once.
  if (--state.changesHeld > 0 || !state.changeHeld) return;
  state.changeHeld = false;
  if (state.backend) state.backend->present(state.desktop);
}

void end_input() { core().inputEnded = true; }
bool input_has_ended() { return core().inputEnded; }

ControlRef find_control(HWND hwnd) {
  if (hwnd == NULLHANDLE) return {};
  for (auto& dialog : core().dialogs) {
    for (Control& control : dialog->controls) {
      if (control.hwnd == hwnd) return {dialog.get(), &control};
    }
  }
  return {};
}

// With several controls of the same id the first in the dialog's order is found.
Control* find_item(Dialog& dialog, ULONG id) {
  for (Control& control : dialog.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

MenuRef find_menu(HWND hwnd) {
  // Without this check NULLHANDLE would match a dialog whose menu handle is null.
  if (hwnd == NULLHANDLE) return {};
  for (auto& dialog : core().dialogs) {
    if (dialog->systemMenuWindow == hwnd) return {dialog.get(), false};
    if (dialog->systemSubmenuWindow == hwnd) return {dialog.get(), true};
  }
  return {};
}

std::vector<Timer>& running_timers() { return core().desktop.timers; }

// ---- The modal stack ------------------------------------------------------

MRESULT send_to_dialog(Dialog& dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = dialog.proc != nullptr ? dialog.proc : WinDefDlgProc;
  return proc(dialog.hwnd, msg, mp1, mp2);
}

void paint_dialog(Dialog& dialog) {
  const ChangesHeld held;
  // The procedure draws everything anew on WM_PAINT; without clearing, each paint would add to the
  // operations of the last one.
  dialog.drawing.clear();
  send_to_dialog(dialog, WM_PAINT, MPVOID, MPVOID);
  desktop_changed();
}

void set_minimized(Dialog& dialog, bool minimized) {
  if (dialog.minimized == minimized) return;
  SWP position{};
  position.fl = minimized ? SWP_MINIMIZE : SWP_RESTORE;
  position.x = dialog.frame.x;
  position.y = dialog.frame.y;
  position.cx = dialog.frame.cx;
  position.cy = dialog.frame.cy;
  position.hwnd = dialog.hwnd;
  // The procedure still finds the dialog in its old state during this message, as the flag changes
  // only afterwards. The SWP is a local, so its pointer is good only until the call returns.
  send_to_dialog(dialog, WM_MINMAXFRAME, MPFROMP(&position), MPVOID);
  dialog.minimized = minimized;
  // The frame looks different either way; a minimized dialog's procedure
  // decides itself what it paints then.
  paint_dialog(dialog);
}

namespace {

// The dialog must go last: the steps before it still read its handle and address. On return the
// reference passed in is dead.
void close_dialog(Dialog& dialog) {
  CoreState& state = core();
  std::erase_if(state.desktop.timers,
                [&](const Timer& timer) { return timer.hwnd == dialog.hwnd; });
  std::erase_if(state.presentationSpaces,
                [&](const auto& entry) { return entry.second.hwnd == dialog.hwnd; });
  std::erase(state.desktop.stack, &dialog);
  std::erase_if(state.dialogs, [&](const auto& open) { return open.get() == &dialog; });
}

void wait_for_dismissal(Dialog& dialog) {
  while (!dialog.dismissed) {
    // The end of input holds for the whole process, so every nested dialog still waiting ends with
    // DID_ERROR in turn. A dialog already dismissed keeps its own result, as the loop condition is
    // tested first.
    if (input_has_ended()) {
      dialog.result = DID_ERROR;
      return;
    }
    // No look-up of the store keeps other installers waiting on a person.
    object_store::release_held();
    InputEvent event = current_backend().next_event(core().desktop);
    if (event.kind == EventKind::EndOfInput) {
      end_input();
      continue;
    }
    apply_event(dialog, event);
    desktop_changed();
  }
}

// Takes the dialog off the table also when a procedure unwinds through the
// loop (an in-process harness's exit handler throws from DosExit).
class OpenDialog {
 public:
  explicit OpenDialog(Dialog& dialog) : dialog_(dialog) {}
  ~OpenDialog() {
    if (open_) close_dialog(dialog_);
  }
  OpenDialog(const OpenDialog&) = delete;
  OpenDialog& operator=(const OpenDialog&) = delete;
  void close() {
    // Cleared first, so that the destructor does not close a dialog that no longer exists.
    open_ = false;
    close_dialog(dialog_);
  }

 private:
  Dialog& dialog_;
  bool open_ = true;
};

}  // namespace

ULONG run_modal(std::unique_ptr<Dialog> owned, void* createParams) {
  CoreState& state = core();
  // Makes sure there is a backend, and with it a known screen size, before the first change is
  // reported.
  current_backend();
  // Taken before the pointer is moved into the table; the move hands over ownership and leaves the
  // dialog where it is.
  Dialog& dialog = *owned;
  // Covers opening, WM_INITDLG and the first paint, and is an optional so that it can end before
  // the wait. Declared before the OpenDialog, it is released after it on unwinding, so the screen
  // then shows the desktop without the dialog.
  std::optional<ChangesHeld> opening(std::in_place);
  state.dialogs.push_back(std::move(owned));
  state.desktop.stack.push_back(&dialog);
  OpenDialog open(dialog);
  if (dialog.kind != DialogKind::MessageBox) {
    transcript_line({"dialog-open", transcript_number(dialog.templateId)});
  }
  desktop_changed();

  if (dialog.kind != DialogKind::MessageBox) {
    HWND focus = dialog.focus == NO_INDEX ? NULLHANDLE : dialog.controls[dialog.focus].hwnd;
    send_to_dialog(dialog, WM_INITDLG, MPFROMLONG(focus), createParams);
    settle_focus(dialog);
    // A procedure may dismiss its dialog during WM_INITDLG; then it is not painted and the wait
    // below returns at once.
    if (!dialog.dismissed) paint_dialog(dialog);
  }
  opening.reset();
  wait_for_dismissal(dialog);

  // The result and the transcript line must be taken before open.close(), which destroys the
  // dialog.
  ULONG result = dialog.result;
  if (dialog.kind == DialogKind::MessageBox) {
    // Relies on message_box_dialog putting the text control first.
    const std::string& text = dialog.controls.front().text;
    transcript_line({"msgbox", dialog.caption, text, transcript_number(dialog.messageStyle),
                     transcript_number(result)});
  } else {
    transcript_line(
        {"dialog-close", transcript_number(dialog.templateId), transcript_number(result)});
  }
  open.close();
  // The dialog that is now on top gets a fresh WM_PAINT, which rebuilds its drawing.
  if (!state.desktop.stack.empty()) paint_dialog(*state.desktop.stack.back());
  desktop_changed();
  return result;
}

// ---- Entry points for a backend ------------------------------------------

void user_set_focus(HWND dialogHandle, std::size_t index) {
  Dialog* dialog = find_dialog(dialogHandle);
  if (dialog == nullptr || index >= dialog->controls.size()) return;
  const Control& control = dialog->controls[index];
  if (!control.visible || !control.enabled) return;
  dialog->focus = index;
  desktop_changed();
}

void user_edit_entry(HWND field, const std::string& text, std::size_t caret) {
  ControlRef ref = find_control(field);
  if (ref.control == nullptr || ref.control->controlClass != ControlClass::EntryField) return;
  Control& entry = *ref.control;
  // Text is cut first, then the caret is fitted to what is left: with a limit of 3, "abcd" and
  // caret 4 become "abc" and caret 3. The scroll offset is then kept from passing the caret.
  entry.text = text.substr(0, entry.textLimit);
  entry.caret = std::min(caret, entry.text.size());
  entry.scroll = std::min(entry.scroll, entry.caret);
  transcript_line(
      {"text", transcript_number(ref.dialog->templateId), transcript_number(entry.id), entry.text});
  desktop_changed();
}

void user_select_item(HWND controlHandle, std::size_t index) {
  ControlRef ref = find_control(controlHandle);
  // An empty list refuses every index, and the old selection stays.
  if (ref.control == nullptr || index >= ref.control->items.size()) return;
  ref.control->selection = index;
  desktop_changed();
}

void user_move_dialog(HWND dialogHandle, LONG x, LONG y) {
  Dialog* dialog = find_dialog(dialogHandle);
  if (dialog == nullptr || dialog->minimized) return;
  const Size screen = current_backend().screen_size();
  // On a screen 640 wide, a dialog 400 wide can go no further right than 240, so 300 becomes 240.
  // A dialog wider than the screen would give a negative upper bound, which std::clamp does not
  // allow; the inner max makes it 0.
  dialog->frame.x = std::clamp<LONG>(x, 0, std::max<LONG>(screen.cx - dialog->frame.cx, 0));
  dialog->frame.y = std::clamp<LONG>(y, 0, std::max<LONG>(screen.cy - dialog->frame.cy, 0));
  desktop_changed();
}

// ---- Presentation spaces and pointers -------------------------------------

HPS open_presentation_space(HWND hwnd) {
  if (find_dialog(hwnd) == nullptr && find_control(hwnd).control == nullptr) return NULLHANDLE;
  HPS ps = new_handle();
  PresentationSpace space;
  space.hwnd = hwnd;
  space.colour = CLR_NEUTRAL;  // the default foreground
  core().presentationSpaces[ps] = space;
  return ps;
}

// The pointer stays good while other spaces open and close, as std::map does not move its entries;
// it ends with its own space.
PresentationSpace* find_presentation_space(HPS ps) {
  auto& spaces = core().presentationSpaces;
  auto found = spaces.find(ps);
  return found == spaces.end() ? nullptr : &found->second;
}

bool close_presentation_space(HPS ps) { return core().presentationSpaces.erase(ps) != 0; }

HPOINTER add_pointer(USHORT iconId) {
  HPOINTER pointer = new_handle();
  // Only the id is kept, and pointer_icon looks it up each time: an icon registered again under
  // that id shows at once, and after clear_resources the answer is null.
  core().pointers[pointer] = iconId;
  return pointer;
}

bool remove_pointer(HPOINTER pointer) { return core().pointers.erase(pointer) != 0; }

const IconResource* pointer_icon(HPOINTER pointer) {
  auto& pointers = core().pointers;
  auto found = pointers.find(pointer);
  return found == pointers.end() ? nullptr : find_icon(found->second);
}

}  // namespace korvi::platform

// ---- Anchor block, message queue, timers ----------------------------------

using namespace korvi::platform;

HAB WinInitialize(ULONG /*options*/) {
  CoreState& state = core();
  // Each run of the window services reads KORVI_UI and KORVI_SCRIPT afresh.
  if (!state.backendInstalled) {
    if (state.backend) state.backend->shutdown();
    use_backend(choose_backend());
  }
  // Lets a new run read events again after an earlier one ran out of input.
  state.inputEnded = false;
  return new_handle();
}

BOOL WinTerminate(HAB hab) {
  if (hab == NULLHANDLE) return FALSE;
  CoreState& state = core();
  // The backend is shut down but stays in place, so a later WinInitialize or reset can call
  // shutdown on it again.
  if (state.backend) state.backend->shutdown();
  return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG /*queueSize*/) {
  return hab == NULLHANDLE ? NULLHANDLE : new_handle();
}

BOOL WinDestroyMsgQueue(HMQ hmq) { return hmq == NULLHANDLE ? FALSE : TRUE; }

// Answers the timer id; a timer that runs already is started again.
ULONG WinStartTimer(HAB /*hab*/, HWND hwnd, ULONG timerId, ULONG periodMs) {
  // Timers belong to dialogs only; a control's handle is answered with 0, and no timer starts.
  if (find_dialog(hwnd) == nullptr) return 0;
  auto& timers = running_timers();
  auto same = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == timerId; });
  // A timer is known by window and id together, so two dialogs may use the same id. Starting it
  // again replaces the period and adds no second entry.
  if (same != timers.end()) {
    same->periodMs = periodMs;
  } else {
    timers.push_back(Timer{hwnd, timerId, periodMs});
  }
  return timerId;
}

/*
 * Runs a dialog template with a window procedure that passes its messages to the painting,
 * progress bar, system menu and browser code and notes the outcome in a RigRecord. run_rig sets
 * the file's variables and then stays in WinDlgBox until Cancel dismisses the dialog; meanwhile
 * rig_proc and its helpers work on those variables. They allow one run at a time, and sharedState
 * must point to a block before it starts.
 */
#include "painting_rig.h"

#include <cstring>

#include "core/process_records.h"
#include "core/shared_state.h"
#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"
#include "ui/directory_browser.h"
#include "ui/frame_painting.h"
#include "ui/progress_bar.h"
#include "ui/system_menu.h"
#include "ui/window_placement.h"

namespace korvi::test {
namespace {

constexpr ULONG NEXT = 1;
constexpr ULONG CANCEL = 2;
constexpr ULONG BROWSE = 118;
constexpr ULONG PROMPT = 104;
constexpr ULONG TARGET_FIELD = 117;
constexpr LONG FULL = 100;
constexpr LONG FIELD_LIMIT = 256;

// Points to the caller's record during run_rig only; the message handlers use it without a check.
RigRecord* rig = nullptr;
HAB rigAnchor = NULLHANDLE;
std::size_t nextStep = 0;
FrameState frame;

std::vector<USHORT> system_menu_of(HWND dialog) {
  const platform::Dialog* found = platform::find_dialog(dialog);
  return found != nullptr ? found->systemMenu : std::vector<USHORT>{};
}

// The buffer has one character more than the field's limit, for the closing zero: 256 + 1.
std::string field_text(HWND dialog) {
  char text[FIELD_LIMIT + 1] = {};
  WinQueryWindowText(WinWindowFromID(dialog, TARGET_FIELD), sizeof text, text);
  return text;
}

// The drive text is static because the record keeps the pointer after this function returns.
void leave_leftovers(FILEDLG& record) {
  static char leftoverDrive[] = "D:";
  record.ulUser = 77;
  record.pszIDrive = leftoverDrive;
  record.x = 5;
  std::strcpy(record.szFullFile, "D:\\LEFTOVER\\");
}

// The placement is noted after centring, and the system menu on both sides of the trimming, so the
// record shows the effect of each step.
void initialise(HWND hwnd) {
  wizardDialog = hwnd;
  sharedState->progress = INITIAL_PROGRESS;
  centre_on_screen(hwnd);
  WinQueryWindowPos(hwnd, &rig->placement);
  WinStartTimer(rigAnchor, hwnd, PROGRESS_TIMER, PROGRESS_PERIOD_MS);
  rig->menuBefore = system_menu_of(hwnd);
  trim_system_menu(hwnd);
  rig->menuAfter = system_menu_of(hwnd);
  const SWP placement = query_dialog_placement(hwnd);
  WinSendDlgItemMsg(hwnd, TARGET_FIELD, EM_SETTEXTLIMIT, MPFROMSHORT(FIELD_LIMIT), MPVOID);
  compute_frame_metrics(placement);
}

void command(HWND hwnd, ULONG id) {
  // nextStep is raised before the marker is made: the first press takes steps[0] and shows
  // step_marker(1). With the steps used up, Next does nothing. The new progress is drawn at the
  // next timer message, not here.
  if (id == NEXT && nextStep < rig->steps.size()) {
    sharedState->progress = rig->steps[nextStep++];
    WinSetDlgItemText(hwnd, PROMPT, step_marker(nextStep).c_str());
  } else if (id == BROWSE) {
    // One stored result means that the first browse is over and the second is about to start.
    if (rig->scribbleBeforeSecondBrowse && rig->browseResults.size() == 1) {
      leave_leftovers(sharedState->fileDialog);
    }
    // The three lists grow together, so one index stands for the same browse in each.
    rig->browseResults.push_back(browse_target_directory());
    rig->fieldAfterBrowse.push_back(field_text(hwnd));
    rig->targetAfterBrowse.push_back(sharedState->targetPath);
  } else if (id == CANCEL) {
    WinDismissDlg(hwnd, 0);
  }
}

MRESULT rig_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: initialise(hwnd); return MRFROMLONG(0);
    case WM_PAINT:
      if (frame.minimized) ++rig->paintsWhileMinimized;
      return paint_wizard(hwnd, msg, mp1, mp2, frame);
    case WM_MINMAXFRAME: {
      const MRESULT answer = track_minimized(mp1, frame);
      WinSetDlgItemText(hwnd, PROMPT, frame.minimized ? MINIMIZED_MARKER : RESTORED_MARKER);
      return answer;
    }
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != PROGRESS_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      // WinSendMsg returns only after the paint is handled, so it is counted above before the bar
      // is drawn.
      if (frame.minimized && rig->paintWhileMinimized) WinSendMsg(hwnd, WM_PAINT, MPVOID, MPVOID);
      draw_progress_bar(sharedState->progress, FULL);
      return MRFROMLONG(0);
    case WM_COMMAND: command(hwnd, SHORT1FROMMP(mp1)); return MRFROMLONG(0);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

// Steps and frame state start afresh, so nothing carries over from an earlier run. The result is
// the value given to WinDismissDlg, 0 after Cancel.
ULONG run_rig(HAB anchor, USHORT templateId, RigRecord& record) {
  rig = &record;
  rigAnchor = anchor;
  nextStep = 0;
  frame = FrameState{};
  const ULONG result =
      WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, rig_proc, NULLHANDLE, templateId, nullptr);
  rig = nullptr;
  wizardDialog = NULLHANDLE;
  return result;
}

}  // namespace korvi::test

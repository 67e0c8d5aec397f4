/*
 * Runs a caller's action inside a real modal dialog and hands back the transcript of what it did
 * there. DialogRig::run registers the template, enters WinDlgBox, and the dialog procedure calls
 * the action during WM_INITDLG; the scripted "press Close" then ends the modal loop. Code under
 * test reaches the rig through the globals korvi::sharedState and korvi::wizardDialog.
 */
#include "support/dialog_rig.h"

#include "core/process_records.h"
#include "platform/api/pmwin.h"
#include "platform/api/resources.h"
#include "platform/entry/test_reset.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi_test {
namespace {

constexpr USHORT CLOSE_ID = 1;

constexpr DialogItem RIG_ITEMS[] = {
    {ControlClass::Frame, RIG_DIALOG_ID, "rig", 20, 41, 224, 156, WS_VISIBLE},
    {ControlClass::Static, 103, "This will install the software on your PC", 5, 135, 213, 8,
     WS_VISIBLE | SS_TEXT},
    {ControlClass::ListBox, 101, nullptr, 5, 63, 213, 59, WS_VISIBLE | LS_HORZSCROLL},
    {ControlClass::Static, 104, "", 5, 52, 213, 8, WS_VISIBLE | SS_TEXT},
    {ControlClass::PushButton, CLOSE_ID, "Close", 113, 7, 52, 14, WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogTemplate RIG_TEMPLATE{RIG_DIALOG_ID, RIG_ITEMS};

// Borrowed from run's argument and set only around WinDlgBox, because the dialog procedure's fixed
// signature leaves the action no parameter.
const std::function<void()>* rigAction = nullptr;

MRESULT rig_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    korvi::wizardDialog = hwnd;
    (*rigAction)();
    return MRFROMLONG(0);
  }
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == CLOSE_ID) {
    WinDismissDlg(hwnd, 0);
    return MRFROMLONG(0);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Saving the earlier pointer lets rigs nest, provided they are destroyed in reverse order.
DialogRig::DialogRig() : previous_(korvi::sharedState) { korvi::sharedState = &state_; }

DialogRig::~DialogRig() {
  korvi::sharedState = previous_;
  korvi::wizardDialog = NULLHANDLE;
  korvi::platform::platform_reset_for_tests();
  transcript_close();
}

std::vector<TranscriptFields> DialogRig::run(const std::function<void()>& action) {
  const RunFiles files(root_);
  // Must outlive the dialog: its destructor puts the environment variables back.
  const RunEnvironment environment(root_, files, {.script = "press Close\n", .fail = {}});
  transcript_close();
  korvi::platform::platform_reset_for_tests();
  const HAB hab = WinInitialize(0);
  const HMQ hmq = WinCreateMsgQueue(hab, 0);
  register_dialog_template(RIG_TEMPLATE);
  rigAction = &action;
  WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, rig_dialog_proc, NULLHANDLE, RIG_DIALOG_ID, nullptr);
  rigAction = nullptr;
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  // The transcript is closed before its file is parsed below.
  transcript_close();
  return parse_transcript_file(files.transcript);
}

std::vector<std::string> rig_texts(const std::vector<TranscriptFields>& lines,
                                   const std::string& kind, int item) {
  return item_texts(lines, kind, RIG_DIALOG_ID, item);
}

}  // namespace korvi_test

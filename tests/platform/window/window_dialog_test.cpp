// Modal dialogs run through scripts: the messages a procedure receives and
// what the transcript shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"
#include "platform/window/window_fixture.h"

namespace korvi_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Travels through WinDlgBox as the creation parameter and comes back as mp2 of WM_INITDLG, so the
// recorder logs "INITDLG 77". Dialogs opened with nullptr log "INITDLG 0" instead.
constexpr ULONG CREATE_PARAM = 77;

// Returns only when the modal dialog has ended, with the id given to WinDismissDlg or DID_ERROR
// when the input fails. Call start() or start_with_events() first, as they register the template.
ULONG run_test_dialog() {
  return WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, WindowTest::recording_proc, NULLHANDLE, TEST_DIALOG,
                   MPFROMLONG(CREATE_PARAM));
}

class WindowDialogTest : public WindowTest {};

TEST_F(WindowDialogTest, InitPaintThenCommandAndDismissal) {
  start("press 1\n");
  EXPECT_EQ(run_test_dialog(), DID_OK);
  // In a COMMAND entry the first number is the control id and the second the source of the
  // command; 1 stands for a push button.
  EXPECT_THAT(log(), ElementsAre("INITDLG 77", "PAINT", "COMMAND 1 1"));
  EXPECT_THAT(lines({"dialog-open", "dialog-close"}),
              ElementsAre("dialog-open 900", "dialog-close 900 1"));
  EXPECT_THAT(errors(), IsEmpty());
}

TEST_F(WindowDialogTest, PressMatchesIdOrTextWithoutMnemonicAndCase) {
  struct Case {
    const char* script;
    ULONG result;
  };
  // The id and the caption both reach a button: "press 2" and "press CANCEL" each end with 2. In
  // the last case the comment, the blank line and the spaces around the action are passed over.
  for (const Case& c : {Case{"press ok", 1}, Case{"press CANCEL", 2}, Case{"press ~Cancel", 2},
                        Case{"press 2", 2}, Case{"# comment\n\n  press OK  ", 1}}) {
    SCOPED_TRACE(c.script);
    // Hooks, log and platform state outlive a case, so reset() comes before start() and before a
    // new hook is set; called later it would wipe both.
    reset();
    start(c.script);
    EXPECT_EQ(run_test_dialog(), c.result);
  }
}

// Every "~" is left out, wherever it stands, on the button and in the script.
TEST_F(WindowDialogTest, PressLeavesOutEveryTilde) {
  struct Case {
    const char* ok;
    const char* script;
    ULONG result;
  };
  // Both sides lose their tildes before they are compared: "~Next~" and "N~ext" both become
  // "Next". The "Halt" case matches neither caption and must fail, which shows that the other
  // cases do not pass by accident.
  for (const Case& c : {Case{"Go~", "press Go", DID_OK}, Case{"Go~", "press go~", DID_OK},
                        Case{"Da~ta~", "press DATA", DID_OK}, Case{"~Next~", "press N~ext", DID_OK},
                        Case{"Go~", "press Halt", DID_ERROR}}) {
    SCOPED_TRACE(c.script);
    reset();
    start(c.script);
    on_init() = [&c](HWND dialog) {
      WinSetDlgItemText(dialog, DID_OK, c.ok);
      WinSetDlgItemText(dialog, DID_CANCEL, "Stop");
    };
    EXPECT_EQ(run_test_dialog(), c.result);
  }
}

TEST_F(WindowDialogTest, ButtonThatCannotBePushedEndsTheRun) {
  // A string_view keeps its length, so the case with a zero byte is not cut short at that byte.
  struct Case {
    std::string_view script;
    const char* why;
  };
  using namespace std::string_view_literals;
  // Button 41 is disabled by the template, button 40 is hidden by the hook below, and id 30 exists
  // but is a list box, so typing into it fails as well.
  for (const Case& c :
       {Case{"press Hidden", "hidden"}, Case{"press Disabled", "disabled"},
        Case{"press 99", "no push button 99"}, Case{"press Nothing", "no push button"},
        Case{"type 30 x", "no entry field 30"}, Case{"jump", "unknown action"},
        Case{"drive C", "not a file dialog"},
        // Control bytes are echoed escaped, a backslash as typed.
        Case{"press A\x1B[2J\\B", "(press A\\x1B[2J\\B): no push button \"A\\x1B[2J\\B\""},
        Case{"jump\0 C:\\X"sv, "(jump\\x00 C:\\X): unknown action"}}) {
    SCOPED_TRACE(c.script);
    reset();
    start(std::string("wait\n").append(c.script) + "\npress OK\n");
    on_init() = [](HWND dialog) { WinShowWindow(WinWindowFromID(dialog, 40), FALSE); };
    EXPECT_EQ(run_test_dialog(), DID_ERROR);
    // No COMMAND entry: neither the refused action nor the "press OK" after it reaches the
    // procedure.
    EXPECT_THAT(log(), ElementsAre("INITDLG 77", "PAINT"));
    std::string report = errors();
    EXPECT_THAT(report, HasSubstr("script line 2"));
    EXPECT_THAT(report, HasSubstr(c.why));
    EXPECT_THAT(report, HasSubstr("dialog 900"));
    // One report makes one line, even when the script text holds control bytes.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);
  }
}

TEST_F(WindowDialogTest, UsedUpScriptEndsEveryWaitWithTheErrorResult) {
  start("");
  EXPECT_EQ(run_test_dialog(), DID_ERROR);
  EXPECT_THAT(errors(), HasSubstr("used up"));
  EXPECT_THAT(errors(), HasSubstr("dialog 900"));
  // Later waits end at once, with no second report.
  EXPECT_EQ(run_test_dialog(), DID_ERROR);
  // The message box gets the error answer from the same used-up script, though no dialog is open
  // at this point.
  EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Sure?", "Q", 0, MB_YESNO), MBID_ERROR);
  std::string report = errors();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1);
  // 65535 is the value of both DID_ERROR and MBID_ERROR; the 4 in the msgbox line is the MB_YESNO
  // style.
  EXPECT_THAT(
      lines({"dialog-close", "msgbox"}),
      ElementsAre("dialog-close 900 65535", "dialog-close 900 65535", "msgbox Q Sure? 4 65535"));
}

// Only 900 and 901 are registered, so 4711 finds no template. The call fails before a procedure
// runs: no INITDLG in the log and no line in the transcript, and the script is left unread.
TEST_F(WindowDialogTest, MissingTemplateAnswersTheErrorResult) {
  start("press OK");
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, 4711, nullptr),
            DID_ERROR);
  EXPECT_THAT(log(), IsEmpty());
  EXPECT_THAT(lines(), IsEmpty());
}

TEST_F(WindowDialogTest, CloseAndEscapeBecomeTheCancelCommand) {
  start("close\n");
  EXPECT_EQ(run_test_dialog(), DID_CANCEL);
  // Both ways give the id of Cancel and differ in the source: 2 (menu) for the system menu's
  // Close, 3 (accelerator) for Escape.
  EXPECT_THAT(log(), ElementsAre("INITDLG 77", "PAINT", "COMMAND 2 2"));

  reset();
  korvi::platform::InputEvent escape;
  escape.kind = korvi::platform::EventKind::Escape;
  start_with_events({escape});
  EXPECT_EQ(run_test_dialog(), DID_CANCEL);
  EXPECT_THAT(log(), ElementsAre("INITDLG 77", "PAINT", "COMMAND 2 3"));
}

// The frame of dialog 901 has FCF_DLGBORDER but no FCF_SYSMENU, so there is no Close to choose and
// the run ends with the error result.
TEST_F(WindowDialogTest, CloseNeedsASystemMenu) {
  start("close\n");
  EXPECT_EQ(
      WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, SMALL_DIALOG, nullptr),
      DID_ERROR);
  EXPECT_THAT(errors(), HasSubstr("no Close"));
}

TEST_F(WindowDialogTest, EnterPushesTheFocusedButtonElseTheDefault) {
  korvi::platform::InputEvent enter;
  enter.kind = korvi::platform::EventKind::Enter;
  // The focus starts on the entry field (the first tab stop): Enter pushes OK, the default.
  start_with_events({enter});
  EXPECT_EQ(run_test_dialog(), DID_OK);

  reset();
  start_with_events({enter});
  on_init() = [](HWND dialog) {
    // Focus on Cancel: control index 4 in template order.
    korvi::platform::user_set_focus(dialog, 4);
  };
  EXPECT_EQ(run_test_dialog(), DID_CANCEL);
}

TEST_F(WindowDialogTest, TimersFireOnceBeforeEachAction) {
  start("wait\nwait\npress OK\n");
  on_init() = [](HWND dialog) { WinStartTimer(NULLHANDLE, dialog, 7, 500); };
  EXPECT_EQ(run_test_dialog(), DID_OK);
  // Three actions give three ticks, each logged before its action takes effect. The count follows
  // the script and not the 500 ms interval.
  EXPECT_THAT(log(),
              ElementsAre("INITDLG 77", "PAINT", "TIMER 7", "TIMER 7", "TIMER 7", "COMMAND 1 1"));
}

TEST_F(WindowDialogTest, MinimizeAndRestoreReachTheFrameAndRepaint) {
  start("minimize\nrestore\npress OK\n");
  EXPECT_EQ(run_test_dialog(), DID_OK);
  // The numbers are the fl flags of the SWP: 1024 is SWP_MINIMIZE and 4096 is SWP_RESTORE. Each
  // change is followed by its own PAINT.
  EXPECT_THAT(log(), ElementsAre("INITDLG 77", "PAINT", "MINMAX 1024", "PAINT", "MINMAX 4096",
                                 "PAINT", "COMMAND 1 1"));
}

TEST_F(WindowDialogTest, RestoreOfADialogThatIsNotMinimizedCannotBeDone) {
  start("restore\n");
  EXPECT_EQ(run_test_dialog(), DID_ERROR);
  EXPECT_THAT(errors(), HasSubstr("not minimized"));
}

TEST_F(WindowDialogTest, RepaintAfterAMessageBoxOrDialogAboveCloses) {
  // One script feeds all the nested waits: "yes" answers the message box, "close it" ends dialog
  // 901, and the last line ends dialog 900.
  start("press Ask\npress yes\npress Ask\npress close it\npress OK\n");
  int asked = 0;
  on_command() = [&asked](HWND dialog, USHORT id) {
    // The hook is shared by both dialogs and is entered again while it still runs: the button of
    // 901 sends id 1, gets false here, and so falls through to the recorder's dismissal.
    if (id != 50) return false;
    if (asked++ == 0) {
      ULONG answer = WinMessageBox(HWND_DESKTOP, dialog, "Go on?", "Question", 0, MB_YESNO);
      log().push_back("ANSWER " + std::to_string(answer));
    } else {
      ULONG result =
          WinDlgBox(HWND_DESKTOP, dialog, recording_proc, NULLHANDLE, SMALL_DIALOG, nullptr);
      log().push_back("SMALL " + std::to_string(result));
    }
    return true;
  };
  EXPECT_EQ(run_test_dialog(), DID_OK);
  // PAINT stands before "ANSWER 6" and "SMALL 1" because the uncovered dialog is repainted before
  // the modal call returns to the hook.
  EXPECT_THAT(
      log(), ElementsAre("INITDLG 77", "PAINT", "COMMAND 50 1", "PAINT", "ANSWER 6", "COMMAND 50 1",
                         "INITDLG 0", "PAINT", "COMMAND 1 1", "PAINT", "SMALL 1", "COMMAND 1 1"));
  EXPECT_THAT(lines({"msgbox", "dialog-open", "dialog-close"}),
              ElementsAre("dialog-open 900", "msgbox Question Go on? 4 6", "dialog-open 901",
                          "dialog-close 901 1", "dialog-close 900 1"));
}

// Each dialog keeps its own word at QWL_USER, from its initialisation to its
// end; a dialog opened above it neither sees nor changes it.
TEST_F(WindowDialogTest, WindowWordsBelongToTheirDialog) {
  start("press Ask\npress close it\npress OK\n");
  int outerRecord = 0;
  int innerRecord = 0;
  HWND outer = NULLHANDLE;
  on_init() = [&](HWND dialog) {
    // The hook runs for both dialogs. A handle already stored in outer means that this is the
    // inner one, opened from the Ask command.
    if (outer != NULLHANDLE) {
      EXPECT_EQ(WinQueryWindowPtr(dialog, QWL_USER), nullptr) << "a new dialog starts without one";
      EXPECT_EQ(WinSetWindowPtr(dialog, QWL_USER, &innerRecord), TRUE);
      return;
    }
    outer = dialog;
    EXPECT_EQ(WinSetWindowPtr(dialog, QWL_USER, &outerRecord), TRUE);
    EXPECT_EQ(WinSetWindowPtr(dialog, QWL_USER + 4, &innerRecord), FALSE) << "one word only";
    EXPECT_EQ(WinQueryWindowPtr(dialog, QWL_USER + 4), nullptr);
    EXPECT_EQ(WinSetWindowPtr(WinWindowFromID(dialog, 1), QWL_USER, &innerRecord), FALSE)
        << "a control keeps none";
  };
  on_command() = [&](HWND dialog, USHORT id) {
    if (id != 50) return false;
    WinDlgBox(HWND_DESKTOP, dialog, recording_proc, NULLHANDLE, SMALL_DIALOG, nullptr);
    // The inner dialog has by now stored its own pointer at the same index and ended; the outer
    // word must still be the one set at its initialisation.
    EXPECT_EQ(WinQueryWindowPtr(dialog, QWL_USER), &outerRecord);
    return true;
  };
  EXPECT_EQ(run_test_dialog(), DID_OK);
  EXPECT_EQ(WinQueryWindowPtr(outer, QWL_USER), nullptr) << "gone with its dialog";
}

TEST_F(WindowDialogTest, MessageBoxAnswersByButton) {
  struct Case {
    const char* script;
    ULONG style;
    ULONG answer;
    const char* why;  // the line on standard error when the box gets no answer
  };
  // The style decides which buttons exist: "close" answers Cancel under MB_OKCANCEL but fails
  // under MB_YESNO, which has none. Icon and modality bits in the first case leave the buttons as
  // they are.
  for (const Case& c :
       {Case{"press OK", MB_OKCANCEL | MB_ERROR | MB_SYSTEMMODAL, MBID_OK, ""},
        Case{"press Cancel", MB_OKCANCEL, MBID_CANCEL, ""},
        Case{"close", MB_OKCANCEL, MBID_CANCEL, ""}, Case{"press No", MB_YESNO, MBID_NO, ""},
        Case{"press Cancel", MB_OK, MBID_ERROR,
             "script line 1 (press Cancel): no push button \"Cancel\" while message box"},
        Case{"close", MB_YESNO, MBID_ERROR,
             "script line 1 (close): the message box has no Cancel button while message box"},
        Case{"", MB_OKCANCEL, MBID_ERROR,
             "script used up (the script has no actions) while message box"}}) {
    SCOPED_TRACE(c.script);
    reset();
    start(c.script);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Line one\nline two", "C:\\SETUP.EXE", 0,
                            c.style),
              c.answer);
    // The backslash in the title and the line break in the text must both come back unchanged when
    // the transcript is read.
    EXPECT_THAT(lines({"msgbox"}),
                ElementsAre("msgbox C:\\SETUP.EXE Line one\nline two " + std::to_string(c.style) +
                            " " + std::to_string(c.answer)));
    // Here the whole report is compared, not a part of it, so an answered box must leave the error
    // stream empty.
    const std::string why =
        *c.why == '\0' ? ""
                       : std::string("korvinst: ") + c.why + " \"C:\\SETUP.EXE\" waits for input\n";
    EXPECT_EQ(errors(), why);
  }
}

}  // namespace
}  // namespace korvi_test

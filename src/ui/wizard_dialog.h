// The wizard dialog (template 100): the installer's only window. A five-state
// step counter decides what Next, Previous and Help do; the whole
// installation runs inside the Next press of the Installation step.
//
// The dialog's result (WinDismissDlg), which start-up makes the exit code:
// 0 after a clean installation or a quit before installing; 2 when a file
// could not be installed whole or a desktop object failed (the wizard then
// names each failed file and says that the installation completed with
// errors); 8 when the install manifest cannot be allocated; the platform's
// error result when a question ended without an answer (the run ends there,
// nothing more is done).
#pragma once

#include <cstdint>

#include "core/process_records.h"
#include "platform/api/os2def.h"
#include "platform/api/pmwin.h"
#include "ui/frame_painting.h"

namespace korvi {

enum class WizardState : std::int32_t {
  Licence = 0,          // introduction and licence shown
  LicenceAccepted = 1,  // the licence was accepted
  TargetDirectory = 2,  // field 117 offers the target directory
  Installation = 3,     // the path was accepted; Next installs
  Finished = 4,         // installed; Next reads "END"
};

enum class WizardResult : ULONG {
  Completed = 0,            // finished cleanly, or quit
  CompletedWithErrors = 2,  // finished, but something was not installed
  NoMemory = 8,             // the install manifest could not be allocated
  Unanswered = DID_ERROR,   // a question ended without an answer: nothing more was done
};

// What one run of the wizard keeps between its messages. Start-up owns it
// for the dialog's life; the dialog reaches it through its window words.
struct WizardRun {
  // The result with which the dialog ends; set by the installation step.
  WizardResult result = WizardResult::Completed;
  FrameState frame;
};

// What start-up hands the wizard when it creates it (WinDlgBox's creation
// parameters, WM_INITDLG's second parameter): the run's anchor block, on
// which the wizard starts its timer, and the run's record. Without it the
// dialog ends at once with the error result.
struct WizardStart {
  HAB anchorBlock = NULLHANDLE;
  WizardRun run;
};

inline constexpr ULONG PROGRESS_TIMER_ID = 32765;
inline constexpr ULONG PROGRESS_TIMER_PERIOD_MS = 500;

MRESULT wizard_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace korvi

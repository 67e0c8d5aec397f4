/*
 * Runs the wizard as a state machine driven by the dialog's messages. WM_INITDLG stores the
 * caller's run record in the window words and reads the payload directory; without that record the
 * window procedure leaves messages to the default one. Next acts on wizardState and moves it from
 * the licence through the target path and the installation to the end, while Previous sets an
 * earlier state and reuses the same Next handlers. The handlers share the manifest, the target
 * path and the progress value, which the timer repaints as a bar. The dialog's result tells the
 * caller how the run ended.
 */
#include "ui/wizard_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/process_records.h"
#include "core/shared_state.h"
#include "core/wizard_view.h"
#include "desktop/desktop_objects.h"
#include "extract/file_extraction.h"
#include "extract/target_path.h"
#include "payload/install_manifest.h"
#include "payload/payload_reader.h"
#include "platform/api/crt.h"
#include "platform/api/doscalls.h"
#include "platform/api/pmwin.h"
#include "ui/confirmation_box.h"
#include "ui/directory_browser.h"
#include "ui/failure_line.h"
#include "ui/frame_painting.h"
#include "ui/progress_bar.h"
#include "ui/res/control_ids.h"
#include "ui/res/resources.h"
#include "ui/system_menu.h"
#include "ui/window_placement.h"

namespace korvi {

// Names what the following Next will do, not what was done last: Installation means that the path
// is accepted and the files are still to come.
WizardState wizardState = WizardState::Licence;

namespace {

constexpr USHORT TARGET_FIELD_LIMIT = 256;

constexpr LONG PROGRESS_MAXIMUM = 100;
constexpr LONG PROGRESS_TARGET_STEP = 30;
constexpr LONG PROGRESS_PATH_ACCEPTED = 50;
constexpr LONG PROGRESS_FILES_SPAN = 40;  // the files move the bar from 50 towards 90
constexpr LONG PROGRESS_DONE = 100;

constexpr ULONG DRIVE_LETTER_BASE = 64;  // boot drive 1 is A

// Texts of the states.
constexpr const char* ACCEPTED_TEXT =
    "The licence agreement was accepted \nThe next step will ask for a path to install to.";
constexpr const char* ACCEPTED_PROMPT = "Next step will ask you a path to install to";
constexpr const char* TARGET_PROMPT = "Enter or select the path to install to:";
constexpr const char* END_LABEL = "END";
constexpr const char* CLEAN_PROMPT = "The installation completed without error.";
constexpr const char* CLOSING_TEXT =
    "A program group has been created on your desktop, \nPress End to exit";
constexpr const char* ERRORS_PROMPT = "The installation completed with errors, see the messages";
constexpr const char* ERRORS_CLOSING_TEXT = "Press End to exit";
constexpr const char* LEFT_OUT_REASON = " more files of the package (only 40 can be installed)";
// Ties the number in the text to MAX_FILES: raising the limit alone stops the compilation until
// the text follows.
static_assert(mentions(LEFT_OUT_REASON, MAX_FILES));
constexpr const char* QUIT_QUESTION = "Are you sure you want to quit the installation program ?";

constexpr const char* HELP_LICENCE =
    "You have to accept the licence agreement before \nbeing able to continue installation.";
constexpr const char* HELP_TARGET =
    "Enter a path for the application files \nIf the path does'nt exist, it will be \ncreated "
    "for you.";
constexpr const char* HELP_INSTALLATION = "The installation will be done";
constexpr const char* HELP_FINISHED =
    "The installation completed and a folder has been created on your desktop \nYou can move or "
    "copy this folder to another location.";

MRESULT answered() { return MRFROMLONG(0); }

// The run's record, kept in the dialog's window words from the
// initialisation on.
WizardRun& run_of(HWND hwnd) { return *static_cast<WizardRun*>(WinQueryWindowPtr(hwnd, QWL_USER)); }

void show_control(HWND hwnd, ULONG id, bool show) {
  WinShowWindow(WinWindowFromID(hwnd, id), show ? TRUE : FALSE);
}

void show_target_controls(HWND hwnd, bool show) {
  show_control(hwnd, TARGET_FIELD_ID, show);
  show_control(hwnd, BROWSE_BUTTON_ID, show);
}

// Releases the icon that initialise loaded, then closes the dialog. The early exits of initialise
// call WinDismissDlg directly because no icon exists at that point.
void end_dialog(HWND hwnd, WizardResult result) {
  WinDestroyPointer(appIcon);
  appIcon = NULLHANDLE;
  WinDismissDlg(hwnd, static_cast<ULONG>(result));
}

// The boot drive's letter and a colon, then the payload's default directory
// as stored (its terminator ends it; a body without one is cut).
std::string default_target_path() {
  ULONG bootDrive = 0;
  // The same index as first and last asks for exactly one ULONG. Boot drive 3 gives 64 + 3 = 67,
  // the letter C, and so the path "C:".
  DosQuerySysInfo(QSV_BOOT_DRIVE, QSV_BOOT_DRIVE, &bootDrive, sizeof bootDrive);
  std::string path{static_cast<char>(DRIVE_LETTER_BASE + bootDrive), ':'};
  const InstallManifest& manifest = *installManifest;
  if (manifest.defaultDirSize == 0) return path;
  // The field holds 256 characters at most; more of the body is never shown.
  char stored[TARGET_PATH_SIZE] = {};
  // One byte of the buffer stays free for the terminator written below.
  const std::size_t wanted =
      manifest.defaultDirSize < sizeof stored - 1 ? manifest.defaultDirSize : sizeof stored - 1;
  std::FILE* file = sharedState->installerFile;
  // A failed seek offers the bare drive instead of stopping the wizard, and a read that returns
  // nothing has the same effect.
  if (crt::fseek(file, static_cast<long>(manifest.defaultDirPos), SEEK_SET) != 0) return path;
  const std::size_t got = crt::fread(stored, 1, wanted, file);
  stored[got] = '\0';
  return path + stored;
}

// ---- Next, by state ---------------------------------------------------------

void next_in_licence(HWND hwnd) {
  // Pressing Next is itself the acceptance. The text holds one line feed and so gives two lines;
  // the blank in front of it is the character that add_message_text drops.
  add_message_text(ACCEPTED_TEXT);
  WinSetDlgItemText(hwnd, PROMPT_LINE_ID, ACCEPTED_PROMPT);
  wizardState = WizardState::LicenceAccepted;
}

// Also runs when the user comes back from Installation with Previous, or presses Next after the
// path turned out to be a regular file. The field is filled with the default path each time,
// replacing what was typed.
void next_in_licence_accepted(HWND hwnd) {
  show_target_controls(hwnd, true);
  WinSetDlgItemText(hwnd, PROMPT_LINE_ID, TARGET_PROMPT);
  WinSetDlgItemText(hwnd, TARGET_FIELD_ID, default_target_path().c_str());
  sharedState->progress = PROGRESS_TARGET_STEP;
  wizardState = WizardState::TargetDirectory;
  WinEnableWindow(WinWindowFromID(hwnd, PREVIOUS_BUTTON_ID), TRUE);
}

void next_in_target_directory(HWND hwnd) {
  switch (run_path_step(hwnd)) {
    case PathOutcome::ExistingDirectory:
    case PathOutcome::Created:
      sharedState->progress = PROGRESS_PATH_ACCEPTED;
      wizardState = WizardState::Installation;
      break;
    case PathOutcome::RegularFile: wizardState = WizardState::LicenceAccepted; break;
    case PathOutcome::Unanswered: end_dialog(hwnd, WizardResult::Unanswered); break;
    // The state stays TargetDirectory, so the next press of Next runs the path step again with
    // whatever the field then holds.
    case PathOutcome::Declined:
    case PathOutcome::NotCreated:
    case PathOutcome::Refused: break;
  }
}

void next_in_installation(HWND hwnd) {
  // Once files are being written there is no step back, so the button goes first.
  show_control(hwnd, PREVIOUS_BUTTON_ID, false);
  InstallManifest& manifest = *installManifest;
  std::vector<std::string> failures;
  // lastEntry is an index, not a count: the number of files is lastEntry + 1, and a package
  // without entries skips the loop.
  if (manifest.lastEntry != InstallManifest::NO_ENTRY) {
    // Three files give a step of 13 and the values 63, 76 and 89; seven give 5 and end at 85. The
    // final jump to 100 covers the remainder. More than 40 files would make the step 0 and leave
    // the bar at 50.
    const LONG step = PROGRESS_FILES_SPAN / (manifest.lastEntry + 1);  // divided first
    FileExtraction extraction;
    for (std::int32_t i = 0; i <= manifest.lastEntry; ++i) {
      ExtractionOutcome outcome;
      extraction.extract_entry(manifest, sharedState->installerFile, i, sharedState->targetPath,
                               &outcome);
      // A failed file does not stop the loop; its line is kept and shown after the last file.
      if (outcome.failure != ExtractionFailure::None) {
        failures.push_back(failure_line(manifest.entries[i], outcome, sharedState->targetPath));
      }
      sharedState->progress = PROGRESS_PATH_ACCEPTED + step * (i + 1);
      // Painted at once, without waiting for the next timer message.
      draw_progress_bar(sharedState->progress, PROGRESS_MAXIMUM);
    }
  }
  // These files have no entry that the loop could report, so they get a line of their own and also
  // count as a failure.
  if (manifest.filesLeftOut > 0) {
    failures.push_back("Not installed: " + std::to_string(manifest.filesLeftOut) + LEFT_OUT_REASON);
  }
  if (manifest.payloadDamaged) {
    failures.push_back("Files of the package may be missing: the installer file is damaged");
  }
  // Runs even when files have failed; its result decides the closing text together with the list
  // of failures.
  const DesktopResult desktop = create_desktop_objects(manifest, sharedState->targetPath);
  sharedState->progress = PROGRESS_DONE;
  wizardState = WizardState::Finished;

  // The button keeps its identifier, so a press still reaches next_for_state, which closes the
  // dialog in the Finished state.
  WinSetDlgItemText(hwnd, NEXT_BUTTON_ID, END_LABEL);
  if (failures.empty() && desktop == DesktopResult::Ok) {
    WinSetDlgItemText(hwnd, PROMPT_LINE_ID, CLEAN_PROMPT);
    add_message_text(CLOSING_TEXT);
    return;
  }
  // Something is missing: name it instead of reporting success.
  run_of(hwnd).result = WizardResult::CompletedWithErrors;
  // One line per failure: add_message_line removes line feeds and cuts at 255 characters.
  for (const std::string& line : failures) add_message_line(line.c_str());
  WinSetDlgItemText(hwnd, PROMPT_LINE_ID, ERRORS_PROMPT);
  // Only a failed folder withholds the sentence that announces the program group.
  add_message_text(desktop == DesktopResult::FolderFailed ? ERRORS_CLOSING_TEXT : CLOSING_TEXT);
}

void next_for_state(HWND hwnd) {
  switch (wizardState) {
    case WizardState::Licence: return next_in_licence(hwnd);
    case WizardState::LicenceAccepted: return next_in_licence_accepted(hwnd);
    case WizardState::TargetDirectory: return next_in_target_directory(hwnd);
    case WizardState::Installation: return next_in_installation(hwnd);
    case WizardState::Finished: return end_dialog(hwnd, run_of(hwnd).result);
  }
}

// ---- The other commands -----------------------------------------------------

// Steps back, then does the Next handling of the state reached.
void previous(HWND hwnd) {
  // From TargetDirectory the state becomes Licence, and the Next handling then shows the
  // acceptance again and ends in LicenceAccepted. From Installation it passes through
  // LicenceAccepted and ends in TargetDirectory, with the path asked for anew. The button is
  // disabled until the path is first asked for and hidden once the installation starts.
  switch (wizardState) {
    case WizardState::LicenceAccepted:
    case WizardState::TargetDirectory:
      show_target_controls(hwnd, false);
      wizardState = WizardState::Licence;
      break;
    case WizardState::Installation: wizardState = WizardState::LicenceAccepted; break;
    case WizardState::Licence:
    case WizardState::Finished: break;
  }
  next_for_state(hwnd);
}

// Once the path step has accepted targetPath, the files and the desktop
// objects go where its report said: a choice made now reaches field 117
// only, which is not read again, just as an edit of the field would not be.
// The browser's text is not validated, and may be cut or lack its backslash.
void browse() {
  if (wizardState != WizardState::Installation && wizardState != WizardState::Finished) {
    browse_target_directory();
    return;
  }
  char accepted[TARGET_PATH_SIZE];
  std::memcpy(accepted, sharedState->targetPath, sizeof accepted);
  browse_target_directory();
  std::memcpy(sharedState->targetPath, accepted, sizeof accepted);
}

void cancel(HWND hwnd) {
  // Yes closes with the result held in the run record, a No changes nothing, and a question that
  // got no answer closes as Unanswered. ANSWER_YES has to count as answered, or end_dialog would
  // run twice.
  const ULONG answer = ask_confirmation(hwnd, QUIT_QUESTION);
  if (answer == ANSWER_YES) end_dialog(hwnd, run_of(hwnd).result);
  if (!was_answered(answer)) end_dialog(hwnd, WizardResult::Unanswered);
}

void help() {
  switch (wizardState) {
    case WizardState::Licence: return add_message_text(HELP_LICENCE);
    case WizardState::LicenceAccepted:
    case WizardState::TargetDirectory: return add_message_text(HELP_TARGET);
    case WizardState::Installation: return add_message_line(HELP_INSTALLATION);
    case WizardState::Finished: return add_message_text(HELP_FINISHED);
  }
}

MRESULT command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (SHORT1FROMMP(mp1)) {
    case NEXT_BUTTON_ID: next_for_state(hwnd); break;
    case CANCEL_BUTTON_ID: cancel(hwnd); break;
    case PREVIOUS_BUTTON_ID: previous(hwnd); break;
    case HELP_BUTTON_ID: help(); break;
    case BROWSE_BUTTON_ID: browse(); break;
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
  // Handled commands must not go on to WinDefDlgProc, whose default for WM_COMMAND is to dismiss
  // the dialog.
  return answered();
}

MRESULT initialise(HWND hwnd, MPARAM mp2) {
  auto* start = static_cast<WizardStart*>(PVOIDFROMMP(mp2));
  if (start == nullptr) {
    WinDismissDlg(hwnd, static_cast<ULONG>(WizardResult::Unanswered));
    return answered();
  }
  sharedState->progress = 0;
  wizardDialog = hwnd;
  // Stays Completed unless next_in_installation records errors.
  start->run.result = WizardResult::Completed;
  // Only the pointer is stored, so the caller's record has to outlive the dialog. From here on
  // wizard_dialog_proc handles messages itself.
  WinSetWindowPtr(hwnd, QWL_USER, &start->run);
  InstallManifest* manifest = create_install_manifest();
  if (manifest == nullptr) {
    WinDismissDlg(hwnd, static_cast<ULONG>(WizardResult::NoMemory));
    return answered();
  }
  read_payload_directory(*manifest, sharedState->installerFile);
  centre_on_screen(hwnd);
  WinStartTimer(start->anchorBlock, hwnd, PROGRESS_TIMER_ID, PROGRESS_TIMER_PERIOD_MS);
  appIcon = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, APP_ICON_ID);
  WinSendMsg(hwnd, WM_SETICON, MPFROMLONG(appIcon), MPVOID);
  trim_system_menu(hwnd);
  const SWP placement = query_dialog_placement(hwnd);
  const HWND field = WinWindowFromID(hwnd, TARGET_FIELD_ID);
  WinShowWindow(field, FALSE);
  // Keeps typed text within the 256 characters that the target path is sized for.
  WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(TARGET_FIELD_LIMIT), MPVOID);
  show_control(hwnd, BROWSE_BUTTON_ID, false);
  compute_frame_metrics(placement);
  WinEnableWindow(WinWindowFromID(hwnd, PREVIOUS_BUTTON_ID), FALSE);
  // Zero from WM_INITDLG leaves the initial focus to the system.
  return answered();
}

MRESULT timer(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (SHORT1FROMMP(mp1) != PROGRESS_TIMER_ID) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  // Repainting on each tick also restores the bar after something has painted over it.
  draw_progress_bar(sharedState->progress, PROGRESS_MAXIMUM);
  return answered();
}

}  // namespace

MRESULT wizard_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Has to come before the record test, since this message is the one that stores the record.
  if (msg == WM_INITDLG) return initialise(hwnd, mp2);
  // A dialog started without its record has nothing of its own to do.
  if (WinQueryWindowPtr(hwnd, QWL_USER) == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_COMMAND: return command(hwnd, msg, mp1, mp2);
    case WM_TIMER: return timer(hwnd, msg, mp1, mp2);
    case WM_PAINT: return paint_wizard(hwnd, msg, mp1, mp2, run_of(hwnd).frame);
    case WM_MINMAXFRAME: return track_minimized(mp1, run_of(hwnd).frame);
    default: return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace korvi

#include "app/installer_run.h"

#include <cstdio>
#include <cstring>

#include "app/installer_check.h"
#include "core/input_buffer.h"
#include "core/scope_exit.h"
#include "core/shared_state.h"
#include "extract/file_extraction.h"
#include "payload/install_manifest.h"
#include "platform/api/crt.h"
#include "platform/api/pmwin.h"
#include "platform/host/host_text.h"
#include "ui/res/resources.h"
#include "ui/wizard_dialog.h"

namespace korvi {
namespace {

constexpr LONG MESSAGE_QUEUE_SIZE = 256;
constexpr ULONG CORRUPT_BOX_STYLE = MB_OKCANCEL | MB_ERROR | MB_SYSTEMMODAL;  // 0x1041
static_assert(CORRUPT_BOX_STYLE == 0x1041);

// The block lives for the whole process and is never released; each run
// starts it afresh.
SharedState sharedStateBlock;

void create_shared_state() {
  sharedStateBlock = SharedState{};
  sharedState = &sharedStateBlock;
  // A run starts as a process does, in the first step, also when the caller
  // runs the installer in-process again.
  wizardState = WizardState::Licence;
}

// One line on standard error naming the file that cannot be installed from.
void report_unreadable(const char* programName) {
  if (programName == nullptr || programName[0] == '\0') {
    std::fprintf(stderr,
                 "korvinst: no program name was given, so the installer file cannot be found\n");
  } else {
    // The name is the platform's (code page 850): shown as every line is.
    std::fprintf(stderr, "korvinst: cannot read the installer file %s\n",
                 platform::screen_text(programName).c_str());
  }
}

bool user_stops_on_corrupt_file(const char* programName) {
  return WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, CORRUPT_FILE_TEXT, programName, 0,
                       CORRUPT_BOX_STYLE) == MBID_OK;
}

// The window services' handles of one run: the anchor block of
// WinInitialize and the message queue of WinCreateMsgQueue.
struct WindowSession {
  HAB anchorBlock = NULLHANDLE;
  HMQ messageQueue = NULLHANDLE;
};

// Takes down what start-up set up, whatever of it was reached: the manifest,
// the buffer, the window services; then closes the installer file. The
// platform keeps the file open until the process ends; closing it here
// leaves nothing open when the caller runs the installer in-process.
void shut_down(WindowSession& session) {
  destroy_install_manifest();
  release_compressed_input();
  WinDestroyMsgQueue(session.messageQueue);
  WinTerminate(session.anchorBlock);
  session = WindowSession{};
  if (sharedState->installerFile != nullptr) crt::fclose(sharedState->installerFile);
  sharedState->installerFile = nullptr;
}

int end_unreadable(const char* programName) {
  report_unreadable(programName);
  return static_cast<int>(ExitCode::InstallerUnreadable);
}

}  // namespace

int run_installer(const char* programName) {
  create_shared_state();
  WindowSession session;
  // Every way out of the run, the early ones included, runs the shut-down.
  const ScopeExit shutDown([&] { shut_down(session); });
  if (!allocate_compressed_input()) return static_cast<int>(ExitCode::NoMemory);
  session.anchorBlock = WinInitialize(0);
  session.messageQueue = WinCreateMsgQueue(session.anchorBlock, MESSAGE_QUEUE_SIZE);

  switch (check_installer_file(programName)) {
    case CheckResult::Mismatch:
      // Cancel goes on as if the check had passed.
      if (user_stops_on_corrupt_file(programName))
        return static_cast<int>(ExitCode::StoppedAsCorrupt);
      break;
    case CheckResult::NoName:
    case CheckResult::CannotOpen: return end_unreadable(programName);
    case CheckResult::Ok:
    case CheckResult::NoMemory:  // the wizard runs on an unchecked file
      break;
  }

  // Opened by the same rule as the check, so both settle on the same name.
  const InstallerFileOpening opening = open_installer_file(programName, sharedState->targetPath);
  std::memset(sharedState->targetPath, 0, sizeof sharedState->targetPath);
  if (opening.stream == nullptr) return end_unreadable(programName);
  sharedState->installerFile = opening.stream;

  register_installer_resources();
  WizardStart start{session.anchorBlock, WizardRun{}};
  return static_cast<int>(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, wizard_dialog_proc, NULLHANDLE,
                                    WIZARD_DIALOG_ID, &start));
}

}  // namespace korvi

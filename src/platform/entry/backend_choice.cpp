// The one place that picks the backend at run time.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/api/doscalls.h"
#include "platform/backend/answerer.h"
#include "platform/backend/backend.h"
#include "platform/gui/gui_backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/host/environment_text.h"
#include "platform/tui/tui_backend.h"

namespace korvi::platform {
namespace {

// As a run whose input ends before the wizard could be shown has always
// ended: the platform's DID_ERROR, as an exit status.
constexpr ULONG NOTHING_TO_SHOW_ON_EXIT = 255;
// An unattended run that the program cannot answer for.
constexpr ULONG NO_UNATTENDED_RUN_EXIT = 2;

// A terminal that can show a dialog: both ends are terminals, and the
// terminal type is one with a screen to draw on.
bool on_terminal() {
  const std::string type = environment_text("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && !type.empty() && type != "dumb";
}

// A display that a window could open on.
bool display_set() {
  return !environment_text("DISPLAY").empty() || !environment_text("WAYLAND_DISPLAY").empty();
}

[[noreturn]] void end_run(const char* line, ULONG code) {
  std::fprintf(stderr, "korvinst: %s\n", line);
  std::fflush(stderr);
  DosExit(EXIT_PROCESS, code);
}

}  // namespace

std::unique_ptr<Backend> choose_backend() {
  if (unattended_run_requested()) {
    if (auto backend = make_unattended_backend()) return backend;
    end_run("this program cannot be run unattended", NO_UNATTENDED_RUN_EXIT);
  }
  const std::string ui = environment_text("KORVI_UI");
  if (ui == "gui" || (ui.empty() && display_set())) {
    korvi::Result<std::unique_ptr<Backend>> backend = make_gui_backend();
    if (backend) return std::move(*backend);
    const std::string line = "no window can open (" + backend.problem().text() + ")";
    if (ui == "gui") end_run(line.c_str(), NOTHING_TO_SHOW_ON_EXIT);
    // The automatic choice goes on as without a display.
    std::fprintf(stderr, "korvinst: %s; not using a window\n", line.c_str());
  }
  bool terminal = ui == "tui" || (ui.empty() && on_terminal());
  if (!ui.empty() && ui != "gui" && ui != "tui" && ui != "headless") {
    std::fprintf(stderr, "korvinst: KORVI_UI=%s is neither gui, tui nor headless; using headless\n",
                 ui.c_str());
  }
  if (terminal) {
    korvi::Result<std::unique_ptr<Backend>> backend = make_tui_backend();
    if (backend) return std::move(*backend);
    // Asked for by name, as a window is: the run ends rather than going on unseen.
    const std::string line =
        "the terminal interface cannot start (" + backend.problem().text() + ")";
    if (ui == "tui") end_run(line.c_str(), NOTHING_TO_SHOW_ON_EXIT);
  }
  // Chosen for want of anything to show on, with no script to follow: the
  // run could only end at the first dialog, so say why before anything runs.
  // A script that is set, even an empty one, keeps its own ending.
  if (ui.empty() && std::getenv("KORVI_SCRIPT") == nullptr) {
    end_run("no terminal to show the installer on: run it from a terminal, or with --unattended",
            NOTHING_TO_SHOW_ON_EXIT);
  }
  return make_headless_backend();
}

}  // namespace korvi::platform

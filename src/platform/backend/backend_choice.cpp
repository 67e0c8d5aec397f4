// The one place that picks the backend at run time.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/backend/backend.h"
#include "platform/headless/headless_backend.h"
#include "platform/tui/tui_backend.h"

namespace korvi::platform {
namespace {

bool on_terminal() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

}  // namespace

std::unique_ptr<Backend> choose_backend() {
  const char* wanted = std::getenv("KORVI_UI");
  std::string ui = wanted != nullptr ? wanted : "";
  bool terminal = ui == "tui" || (ui.empty() && on_terminal());
  if (!ui.empty() && ui != "tui" && ui != "headless") {
    std::fprintf(stderr, "korvinst: KORVI_UI=%s is neither tui nor headless; using headless\n", ui.c_str());
  }
  if (terminal) {
    if (auto backend = make_tui_backend()) return backend;  // null when it cannot start
    if (ui == "tui") std::fprintf(stderr, "korvinst: the terminal interface cannot start; using headless\n");
  }
  return make_headless_backend();
}

}  // namespace korvi::platform

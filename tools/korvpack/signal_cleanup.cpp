#include "korvpack/signal_cleanup.h"

#include <csignal>
#include <cstring>

#include <limits.h>
#include <unistd.h>

namespace korvpack {

namespace {

constexpr int CLEANED_SIGNALS[] = {SIGINT, SIGTERM};

// A signal handler can reach nothing but process-wide storage: the path to
// remove, and the actions that were in place before.
char pendingPath[PATH_MAX];
volatile std::sig_atomic_t pathSet = 0;
struct sigaction previous[std::size(CLEANED_SIGNALS)];

void remove_and_end(int signal) {
  if (pathSet != 0) ::unlink(pendingPath);
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

SignalCleanup::SignalCleanup(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (text.size() >= sizeof pendingPath) return;  // such a path cannot be created either
  std::memcpy(pendingPath, text.c_str(), text.size() + 1);
  pathSet = 1;
  struct sigaction action {};
  action.sa_handler = remove_and_end;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(CLEANED_SIGNALS); ++i)
    ::sigaction(CLEANED_SIGNALS[i], &action, &previous[i]);
}

SignalCleanup::~SignalCleanup() {
  if (pathSet == 0) return;
  for (std::size_t i = 0; i < std::size(CLEANED_SIGNALS); ++i)
    ::sigaction(CLEANED_SIGNALS[i], &previous[i], nullptr);
  pathSet = 0;
}

}  // namespace korvpack

/*
 * Ends the process in a fixed order: transcript line, object store, backend, run log, then the
 * exit handler. The handler is a single process-wide slot that a harness can replace.
 */
#include "platform/base/base_process.h"

#include <cstdlib>
#include <utility>

#include "platform/api/doscalls.h"
#include "platform/desktop/store_session.h"
#include "platform/backend/run_log.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

ExitHandler& exit_handler() {
  static ExitHandler handler;
  return handler;
}

}  // namespace

void set_exit_handler(ExitHandler handler) { exit_handler() = std::move(handler); }

void throw_process_exit(ULONG code) { throw ProcessExit{code}; }

}  // namespace korvi::platform

using namespace korvi::platform;

APIRET DosBeep(ULONG frequencyHz, ULONG durationMs) {
  // The transcript gets the beep even when no backend is active to sound it.
  transcript_line({"beep", transcript_number(frequencyHz), transcript_number(durationMs)});
  if (Backend* backend = active_backend()) backend->beep(frequencyHz, durationMs);
  return 0;
}

// One thread only, so ending the thread ends the process too.
void DosExit(ULONG /*action*/, ULONG result) {
  transcript_line({"exit", transcript_number(result)});
  object_store::close_store();
  if (Backend* backend = active_backend()) backend->shutdown();
  // The log is closed before the handler runs, because a handler that throws never comes back
  // here. An empty handler tests false and falls through to std::exit.
  end_run_log(result);
  if (const ExitHandler& handler = exit_handler()) handler(result);
  std::exit(static_cast<int>(result));
}

/*
 * Calls the subsystems' own reset, close and setter functions one after another, handing null to
 * the three setters; it keeps no state of its own and takes no lock here.
 */
#include "platform/entry/test_reset.h"

#include "platform/backend/answerer.h"
#include "platform/backend/run_log.h"
#include "platform/base/base_process.h"
#include "platform/desktop/store_session.h"
#include "platform/harness/fault_injection.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi::platform {

void platform_reset_for_tests() {
  reset_window_services();
  transcript_close();
  fault_injection::reset();
  set_exit_handler(nullptr);
  set_answerer_maker(nullptr);
  object_store::close_store();
  set_run_log_maker(nullptr);
}

}  // namespace korvi::platform

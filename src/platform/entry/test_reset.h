// The one reset of the stand-in for tests and in-process runs: every
// process-wide record goes back to how a new process finds it (dialogs,
// timers, pointers, resources and the backend; the transcript; the armed
// faults; the exit handler and the registered answerer), so that the next
// WinInitialize reads KORVI_UI, KORVI_SCRIPT and KORVI_TRANSCRIPT again.
//
// The file calls' open streams and the machine's root are kept: the streams
// are the caller's to close, and the root is read again whenever KORVI_ROOT
// changes.
#pragma once

namespace korvi::platform {

void platform_reset_for_tests();

}  // namespace korvi::platform

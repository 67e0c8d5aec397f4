// The base services that touch the backends: DosBeep and DosExit
// (doscalls.h), and the replaceable last step of DosExit.
//
// DosExit writes `exit CODE` to the transcript, shuts the backend down and
// then calls the exit handler. The default handler is std::exit(code). An
// in-process harness (a test that runs a whole installation) installs
// throw_process_exit instead and catches ProcessExit to unwind to itself;
// platform_reset_for_tests() puts the default back. If a handler returns,
// std::exit follows, so DosExit never returns.
#pragma once

#include <functional>

#include "platform/api/os2def.h"

namespace korvi::platform {

using ExitHandler = std::function<void(ULONG code)>;

// A null handler restores the default.
void set_exit_handler(ExitHandler handler);

// Thrown by throw_process_exit with DosExit's result.
struct ProcessExit {
  ULONG code;
};

[[noreturn]] void throw_process_exit(ULONG code);

}  // namespace korvi::platform

// The terminal backend of the window services: shows the modal stack on a
// curses terminal and turns a person's keys and mouse actions into input
// events, with the timers running in real time while it waits.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/host/problem.h"

namespace korvi::platform {

// The problem, saying why, when standard input and output are no usable
// terminal.
korvi::Result<std::unique_ptr<Backend>> make_tui_backend();

}  // namespace korvi::platform

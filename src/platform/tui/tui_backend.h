// The terminal backend of the window services: shows the modal stack on a
// curses terminal and turns a person's keys and mouse actions into input
// events, with the timers running in real time while it waits.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace korvi::platform {

// Null when standard input and output are no usable terminal; `why` says why.
std::unique_ptr<Backend> make_tui_backend(std::string& why);

}  // namespace korvi::platform

// The graphical backend of the window services: one host window shows the
// emulated screen (KORVI_SCREEN, scaled by KORVI_SCALE or by 2 where the
// display has room for it), painted by the renderer, and a person's keys and
// mouse actions become input events, with the timers running in real time
// while it sleeps in SDL's event wait. SDL2 is loaded at run time.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/host/problem.h"

namespace korvi::platform {

// The problem, in a few words, when no window can open (no SDL2, no
// display, or only SDL's invisible drivers, which are refused unless
// SDL_VIDEODRIVER asks for one).
korvi::Result<std::unique_ptr<Backend>> make_gui_backend();

}  // namespace korvi::platform

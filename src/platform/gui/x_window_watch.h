// The host window taken away by another client (a window manager's kill,
// `xdotool windowclose`). SDL goes on using the window it no longer has;
// Xlib's default error handler would then end the process with exit code 1,
// which belongs to the damaged-file box. While a window is watched, an X
// error about it, and its DestroyNotify, only mark it gone; the device then
// ends the run as a terminal that went away does. Errors about anything
// else go to the handler that was there before.
#pragma once

#include "platform/gui/sdl_library.h"

namespace korvi::platform::gui {

// Starts watching `window` when SDL shows it through X11; nothing on other
// video drivers. Only one window is watched at a time.
void watch_host_window(const SdlApi& sdl, SDL_Window* window);

// `event` (an SDL_SYSWMEVENT) says that the watched window was destroyed.
void note_system_event(const SDL_Event& event);

// The watched window is gone: draw nothing more on it.
bool host_window_gone();

// Stops watching (the window is destroyed by us); the earlier handler is put back.
void stop_watching_host_window();

}  // namespace korvi::platform::gui

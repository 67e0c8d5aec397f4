#include "platform/gui/x_window_watch.h"

#include <csignal>

#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace korvi::platform::gui {
namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// The one watched window, read by Xlib's error callback, which has no
// place for a context of its own: the process-wide record of this file.
struct Watch {
  SetErrorHandler setHandler = nullptr;
  ErrorHandler previous = nullptr;
  Window window = 0;
  volatile std::sig_atomic_t gone = 0;
  bool active = false;
};
Watch g_watch;

extern "C" int on_x_error(Display* display, XErrorEvent* error) {
  // Once the window is gone, SDL's clean-up meets it (and what hung on it)
  // again: nothing of that is news.
  if (g_watch.gone != 0 || error->resourceid == g_watch.window) {
    g_watch.gone = 1;
    return 0;
  }
  return g_watch.previous != nullptr ? g_watch.previous(display, error) : 0;
}

}  // namespace

void watch_host_window(const SdlApi& sdl, SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (sdl.GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  // The X library SDL loaded, not a second copy: its handler is the one used.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  dlclose(xlib);  // SDL keeps it loaded
  if (setHandler == nullptr) return;
  g_watch.setHandler = setHandler;
  g_watch.window = info.info.x11.window;
  g_watch.gone = 0;
  g_watch.previous = setHandler(on_x_error);
  g_watch.active = true;
  sdl.EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void note_system_event(const SDL_Event& event) {
  if (!g_watch.active || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message.msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == g_watch.window) g_watch.gone = 1;
}

bool host_window_gone() { return g_watch.active && g_watch.gone != 0; }

void stop_watching_host_window() {
  if (!g_watch.active) return;
  g_watch.setHandler(g_watch.previous);
  g_watch.active = false;
  g_watch.window = 0;
  g_watch.gone = 0;
}

}  // namespace korvi::platform::gui

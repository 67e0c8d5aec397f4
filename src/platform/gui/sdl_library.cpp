/*
 * Loads SDL2 when the program runs and fills a table of function pointers, so the program can
 * start without the library and report its absence as a Problem. load opens the library, binds
 * each function by name and hands out the SdlLibrary only when every one was found.
 */
#include "platform/gui/sdl_library.h"

#include <cstdlib>

#include <dlfcn.h>

namespace korvi::platform::gui {
namespace {

constexpr const char* DEFAULT_LIBRARY = "libSDL2-2.0.so.0";

// Function is deduced from the slot, and the cast takes the symbol on trust: the slot's declared
// type must match SDL's own signature, as the compiler cannot check it.
template <typename Function>
bool bind(void* handle, const char* name, Function& slot, std::string& why) {
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) {
    why = std::string("SDL2 has no ") + name;
    return false;
  }
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

korvi::Result<std::unique_ptr<SdlLibrary>> SdlLibrary::load() {
  // A variable that is set but empty counts as unset.
  const char* chosen = std::getenv("KORVI_SDL_LIBRARY");
  const std::string name = chosen != nullptr && *chosen != '\0' ? chosen : DEFAULT_LIBRARY;
  // RTLD_NOW makes unresolved symbols fail here and not at a later call, and RTLD_LOCAL keeps
  // SDL's symbols out of the lookup for other libraries.
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return korvi::Problem("cannot load " + name);
  std::string why;  // the first function SDL2 lacks
  std::unique_ptr<SdlLibrary> library(new SdlLibrary());
  SdlApi& a = library->api_;
  // The chain stops at the first failure, so `why` names that function. A slot added to SdlApi
  // needs its own bind here, or it is never filled.
  const bool complete =
      bind(handle, "SDL_SetHint", a.SetHint, why) && bind(handle, "SDL_Init", a.Init, why) &&
      bind(handle, "SDL_InitSubSystem", a.InitSubSystem, why) &&
      bind(handle, "SDL_Quit", a.Quit, why) && bind(handle, "SDL_GetError", a.GetError, why) &&
      bind(handle, "SDL_GetCurrentVideoDriver", a.GetCurrentVideoDriver, why) &&
      bind(handle, "SDL_GetDesktopDisplayMode", a.GetDesktopDisplayMode, why) &&
      bind(handle, "SDL_GetDisplayUsableBounds", a.GetDisplayUsableBounds, why) &&
      bind(handle, "SDL_CreateWindow", a.CreateWindow, why) &&
      bind(handle, "SDL_ShowWindow", a.ShowWindow, why) &&
      bind(handle, "SDL_SetWindowTitle", a.SetWindowTitle, why) &&
      bind(handle, "SDL_GetWindowWMInfo", a.GetWindowWMInfo, why) &&
      bind(handle, "SDL_DestroyWindow", a.DestroyWindow, why) &&
      bind(handle, "SDL_CreateRenderer", a.CreateRenderer, why) &&
      bind(handle, "SDL_DestroyRenderer", a.DestroyRenderer, why) &&
      bind(handle, "SDL_CreateTexture", a.CreateTexture, why) &&
      bind(handle, "SDL_DestroyTexture", a.DestroyTexture, why) &&
      bind(handle, "SDL_UpdateTexture", a.UpdateTexture, why) &&
      bind(handle, "SDL_RenderClear", a.RenderClear, why) &&
      bind(handle, "SDL_RenderCopy", a.RenderCopy, why) &&
      bind(handle, "SDL_RenderPresent", a.RenderPresent, why) &&
      bind(handle, "SDL_WaitEventTimeout", a.WaitEventTimeout, why) &&
      bind(handle, "SDL_PushEvent", a.PushEvent, why) &&
      bind(handle, "SDL_EventState", a.EventState, why) &&
      bind(handle, "SDL_StartTextInput", a.StartTextInput, why) &&
      bind(handle, "SDL_OpenAudioDevice", a.OpenAudioDevice, why) &&
      bind(handle, "SDL_CloseAudioDevice", a.CloseAudioDevice, why) &&
      bind(handle, "SDL_QueueAudio", a.QueueAudio, why) &&
      bind(handle, "SDL_ClearQueuedAudio", a.ClearQueuedAudio, why) &&
      bind(handle, "SDL_PauseAudioDevice", a.PauseAudioDevice, why);
  if (!complete) return korvi::Problem(why);
  return library;
}

// SDL stays loaded until the process ends: it may leave threads and exit
// handlers behind (audio, D-Bus) that must not lose their code.
SdlLibrary::~SdlLibrary() = default;

}  // namespace korvi::platform::gui

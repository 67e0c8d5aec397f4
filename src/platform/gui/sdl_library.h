// SDL2, loaded at run time: the installer does not link it, so it starts on a
// machine without SDL2 and without a display. The library is
// libSDL2-2.0.so.0, or the file KORVI_SDL_LIBRARY names; the table holds the
// few functions the graphical backend uses, typed from SDL's own header.
#pragma once

#define SDL_MAIN_HANDLED
#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "platform/host/problem.h"

// SDL_syswm.h brings in the X headers and their macros: declared here, used
// only where the window system is met (x_window_watch.cpp).
struct SDL_SysWMinfo;

namespace korvi::platform::gui {

struct SdlApi {
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_Init) Init = nullptr;
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_Quit) Quit = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_GetCurrentVideoDriver) GetCurrentVideoDriver = nullptr;
  decltype(&SDL_GetDesktopDisplayMode) GetDesktopDisplayMode = nullptr;
  decltype(&SDL_GetDisplayUsableBounds) GetDisplayUsableBounds = nullptr;
  decltype(&SDL_CreateWindow) CreateWindow = nullptr;
  decltype(&SDL_ShowWindow) ShowWindow = nullptr;
  decltype(&SDL_SetWindowTitle) SetWindowTitle = nullptr;
  SDL_bool (*GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
  decltype(&SDL_DestroyWindow) DestroyWindow = nullptr;
  decltype(&SDL_CreateRenderer) CreateRenderer = nullptr;
  decltype(&SDL_DestroyRenderer) DestroyRenderer = nullptr;
  decltype(&SDL_CreateTexture) CreateTexture = nullptr;
  decltype(&SDL_DestroyTexture) DestroyTexture = nullptr;
  decltype(&SDL_UpdateTexture) UpdateTexture = nullptr;
  decltype(&SDL_RenderClear) RenderClear = nullptr;
  decltype(&SDL_RenderCopy) RenderCopy = nullptr;
  decltype(&SDL_RenderPresent) RenderPresent = nullptr;
  decltype(&SDL_WaitEventTimeout) WaitEventTimeout = nullptr;
  decltype(&SDL_PushEvent) PushEvent = nullptr;
  decltype(&SDL_EventState) EventState = nullptr;
  decltype(&SDL_StartTextInput) StartTextInput = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_QueueAudio) QueueAudio = nullptr;
  decltype(&SDL_ClearQueuedAudio) ClearQueuedAudio = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
};

class SdlLibrary {
 public:
  // The loaded library, or the problem: what failed.
  static korvi::Result<std::unique_ptr<SdlLibrary>> load();
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  const SdlApi& api() const { return api_; }

 private:
  SdlLibrary() = default;
  SdlApi api_;
};

}  // namespace korvi::platform::gui

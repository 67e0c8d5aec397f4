// DosBeep through SDL's audio: a square wave of the asked frequency and
// length queued on the default output device, opened on the first beep.
// Silent where no device opens.
#pragma once

#include "platform/api/os2def.h"
#include "platform/gui/sdl_library.h"

namespace korvi::platform::gui {

class TonePlayer {
 public:
  explicit TonePlayer(const SdlApi& sdl) : sdl_(sdl) {}
  ~TonePlayer();
  TonePlayer(const TonePlayer&) = delete;
  TonePlayer& operator=(const TonePlayer&) = delete;

  void play(ULONG frequencyHz, ULONG durationMs);

 private:
  bool open();
  const SdlApi& sdl_;
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
};

}  // namespace korvi::platform::gui

#include "platform/gui/tone_player.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace korvi::platform::gui {
namespace {

constexpr int SAMPLE_RATE = 22050;
constexpr Uint16 BUFFER_SAMPLES = 512;
constexpr Sint16 AMPLITUDE = 6000;
constexpr ULONG MAX_DURATION_MS = 5000;
constexpr ULONG MS_PER_SECOND = 1000;

// Standard error sent to /dev/null while it lives: the audio libraries that
// SDL loads tell there of what they do not find (ALSA, eight lines on a
// machine without a sound card), which is nothing a person can act on.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

TonePlayer::~TonePlayer() {
  if (device_ != 0) sdl_.CloseAudioDevice(device_);
}

bool TonePlayer::open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  const QuietStandardError quiet;
  if (sdl_.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = SAMPLE_RATE;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = BUFFER_SAMPLES;
  SDL_AudioSpec got{};
  device_ = sdl_.OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
  if (device_ != 0) sdl_.PauseAudioDevice(device_, 0);
  return device_ != 0;
}

void TonePlayer::play(ULONG frequencyHz, ULONG durationMs) {
  if (frequencyHz == 0 || durationMs == 0 || !open()) return;
  const auto samples =
      static_cast<std::size_t>(SAMPLE_RATE) * std::min(durationMs, MAX_DURATION_MS) / MS_PER_SECOND;
  const double halfPeriod =
      static_cast<double>(SAMPLE_RATE) / (2.0 * static_cast<double>(frequencyHz));
  std::vector<Sint16> wave(samples);
  for (std::size_t i = 0; i < samples; ++i)
    wave[i] = (static_cast<long>(static_cast<double>(i) / halfPeriod) % 2 == 0)
                  ? AMPLITUDE
                  : static_cast<Sint16>(-AMPLITUDE);
  // A new tone replaces what is still queued, as one beep follows another.
  sdl_.ClearQueuedAudio(device_);
  sdl_.QueueAudio(device_, wave.data(), static_cast<Uint32>(wave.size() * sizeof(Sint16)));
}

}  // namespace korvi::platform::gui

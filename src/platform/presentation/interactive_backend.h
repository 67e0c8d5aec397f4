// The one event loop of the screens a person works on: while the program
// waits for input it runs the timers in real time, shows the desktop when it
// changed, hands each key and pointer action of the device to the pointer
// mapping and applies the action (a change the user makes through the
// window services' user_input.h, an event for the waiting dialog, a refusal
// with a sound).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/presentation/device.h"
#include "platform/presentation/pointer_mapping.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/timer_schedule.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform {

class InteractiveBackend final : public Backend {
 public:
  explicit InteractiveBackend(std::unique_ptr<Device> device);
  ~InteractiveBackend() override;

  Size screen_size() const override { return device_->screen_size(); }
  InputEvent next_event(const Desktop& desktop) override;
  void reject(const InputEvent& event, const Dialog& waiting, const std::string& why) override;
  void present(const Desktop& desktop) override;
  void beep(ULONG frequencyHz, ULONG durationMs) override {
    device_->beep(frequencyHz, durationMs);
  }
  void shutdown() override;

 private:
  using Clock = std::chrono::steady_clock;

  void show(const Desktop& desktop);
  InputEvent event_of(EventKind kind) const;

  std::unique_ptr<Device> device_;
  ViewState view_;
  ScreenLayout layout_;
  PointerMapping mapping_;
  TimerSchedule timers_;
  const Desktop* last_ = nullptr;
  std::string rejected_;
  bool dirty_ = true;
  bool inputEnded_ = false;
  bool restored_ = false;
};

}  // namespace korvi::platform

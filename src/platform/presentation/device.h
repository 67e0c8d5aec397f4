// What the interactive event loop needs of a screen: its size, a way to show
// the desktop (painted in its own units), the next input with a time limit,
// a sound, and the host's state back at the end. The terminal (ncurses) and
// the window (SDL) are the two devices.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/api/os2def.h"
#include "platform/backend/window_model.h"
#include "platform/presentation/key_mapping.h"
#include "platform/presentation/metrics.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform {

class Device {
 public:
  virtual ~Device() = default;

  // The screen's name in events and messages: "terminal", "window".
  virtual const char* name() const = 0;
  // The emulated screen in pixels (SV_CXSCREEN, SV_CYSCREEN).
  virtual Size screen_size() const = 0;
  virtual const Metrics& metrics() const = 0;

  // Paints `desktop` and puts it on the screen; fills `layout`. A device
  // whose host is gone shows nothing.
  virtual void show(const Desktop& desktop, ViewState& view, ScreenLayout& layout) = 0;
  // The next input within `timeoutMs` milliseconds (negative: no limit):
  // KeyKind::None when the time passed, nothing when the input has ended
  // (the terminal is gone).
  virtual std::optional<Key> wait_for_input(int timeoutMs, const ViewState& view) = 0;
  // The next screen must be drawn whole (the host lost what it showed).
  virtual void invalidate() = 0;

  // A key that means nothing here.
  virtual void refuse() = 0;
  virtual void beep(ULONG frequencyHz, ULONG durationMs) = 0;

  // Gives the host back its state; `last` is the desktop last shown, if any.
  // Called once; false when there was nothing to give back (the host went
  // away before), and then nothing more is said on it.
  virtual bool restore(const Desktop* last, ViewState& view) = 0;
};

}  // namespace korvi::platform

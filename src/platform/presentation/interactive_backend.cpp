#include "platform/presentation/interactive_backend.h"

#include <algorithm>
#include <cstdio>

#include "platform/window/user_input.h"

namespace korvi::platform {
namespace {

// With no timer running, the wait still ends now and then; it costs nothing.
constexpr int IDLE_WAIT_MS = 60000;

// Pointer motion matters only while something is dragged.
bool dragging(const ViewState& view) {
  return view.tracking.kind != TrackKind::None && view.tracking.kind != TrackKind::MoveByKeys;
}

}  // namespace

InteractiveBackend::InteractiveBackend(std::unique_ptr<Device> device)
    : device_(std::move(device)), mapping_(device_->name()) {}

InteractiveBackend::~InteractiveBackend() { shutdown(); }

InputEvent InteractiveBackend::event_of(EventKind kind) const {
  InputEvent event;
  event.kind = kind;
  event.origin = device_->name();
  return event;
}

void InteractiveBackend::show(const Desktop& desktop) {
  last_ = &desktop;
  device_->show(desktop, view_, layout_);
  dirty_ = false;
}

InputEvent InteractiveBackend::next_event(const Desktop& desktop) {
  last_ = &desktop;
  for (;;) {
    const auto now = Clock::now();
    timers_.follow(desktop.timers, now);
    if (auto due = timers_.take_due(now)) {
      InputEvent event = event_of(EventKind::Timer);
      event.hwnd = due->hwnd;
      event.timerId = due->id;
      event.origin = "timer";
      return event;
    }
    if (desktop.stack.empty()) return event_of(EventKind::Wait);
    if (dirty_) show(desktop);
    const int wait = timers_.wait_ms(Clock::now());
    const std::optional<Key> key =
        device_->wait_for_input(wait < 0 ? IDLE_WAIT_MS : std::max(wait, 1), view_);
    if (!key) {
      inputEnded_ = true;
      return event_of(EventKind::EndOfInput);
    }
    if (key->kind == KeyKind::None) continue;
    if (key->kind == KeyKind::MouseMotion && !dragging(view_)) continue;
    const Action action =
        mapping_.map(*key, *desktop.stack.back(), layout_, view_, device_->metrics(), Clock::now());
    dirty_ = true;
    switch (action.kind) {
      case ActionKind::Event: return action.event;
      case ActionKind::Focus: user_set_focus(action.hwnd, action.index); break;
      case ActionKind::Edit: user_edit_entry(action.hwnd, action.text, action.caret); break;
      case ActionKind::Select: user_select_item(action.hwnd, action.index); break;
      case ActionKind::Move: user_move_dialog(action.hwnd, action.x, action.y); break;
      case ActionKind::Redraw: device_->invalidate(); break;
      case ActionKind::Refuse: device_->refuse(); break;
      case ActionKind::None: break;
    }
  }
}

void InteractiveBackend::reject(const InputEvent&, const Dialog& waiting, const std::string& why) {
  // The mapping offers only what can be done; should the window services
  // still refuse, say so once the host's screen is back to normal.
  rejected_ = std::string("korvinst: the ") + device_->name() + "'s input was refused on dialog " +
              std::to_string(waiting.templateId) + ": " + why;
  device_->refuse();
}

// A change is shown at once: the program may go back to long work (the
// next file) right after it, and what it painted must be on the screen
// meanwhile. The window services hold a dialog's painting to one change.
void InteractiveBackend::present(const Desktop& desktop) { show(desktop); }

void InteractiveBackend::shutdown() {
  if (restored_) return;
  restored_ = true;
  if (!device_->restore(last_, view_)) return;
  if (!rejected_.empty()) std::fprintf(stderr, "%s\n", rejected_.c_str());
  if (inputEnded_) std::fprintf(stderr, "korvinst: the %s's input has ended\n", device_->name());
}

}  // namespace korvi::platform

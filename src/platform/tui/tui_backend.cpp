#include "platform/tui/tui_backend.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/presentation/pointer_mapping.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/timer_schedule.h"
#include "platform/presentation/view_state.h"
#include "platform/tui/cell_metrics.h"
#include "platform/tui/dialog_view.h"
#include "platform/tui/key_input.h"
#include "platform/tui/terminal_screen.h"
#include "platform/tui/terminal_session.h"
#include "platform/window/user_input.h"

namespace korvi::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int MEASURABLE_WAIT_MS = 20;
constexpr int EARLY_RETURNS_FOR_END = 3;

class TuiBackend final : public Backend {
 public:
  explicit TuiBackend(std::unique_ptr<tui::TerminalSession> session)
      : session_(std::move(session)),
        screen_(*session_),
        metrics_(!session_->colours() && !session_->dims()) {}
  ~TuiBackend() override { shutdown(); }

  Size screen_size() const override {
    return {static_cast<LONG>(screen_.columns()) * CELL_WIDTH,
            static_cast<LONG>(screen_.rows()) * CELL_HEIGHT};
  }

  InputEvent next_event(const Desktop& desktop) override {
    for (;;) {
      const auto now = Clock::now();
      timers_.follow(desktop.timers, now);
      if (auto due = timers_.take_due(now)) return timer_event(*due);
      if (desktop.stack.empty()) return wait_event();
      present(desktop);
      const int wait = timers_.wait_ms(Clock::now());
      const auto asked = Clock::now();
      const Key key = keys_.read(wait);
      if (key.kind == KeyKind::None) {
        if (input_gone(wait, Clock::now() - asked)) return end_of_input();
        continue;
      }
      earlyReturns_ = 0;
      const Action action =
          mapping_.map(key, *desktop.stack.back(), layout_, view_, metrics_, Clock::now());
      switch (action.kind) {
        case ActionKind::Event: return action.event;
        case ActionKind::Focus: user_set_focus(action.hwnd, action.index); break;
        case ActionKind::Edit: user_edit_entry(action.hwnd, action.text, action.caret); break;
        case ActionKind::Select: user_select_item(action.hwnd, action.index); break;
        case ActionKind::Redraw: screen_.invalidate(); break;
        case ActionKind::Refuse: screen_.bell(); break;
        case ActionKind::Move:  // a terminal moves no dialog
        case ActionKind::None: break;
      }
    }
  }

  void reject(const InputEvent&, const Dialog& waiting, const std::string& why) override {
    // The mapping offers only what can be done; should the window services
    // still refuse, say so once the terminal is back to normal.
    rejected_ = "korvinst: the terminal's input was refused on dialog " +
                std::to_string(waiting.templateId) + ": " + why;
    screen_.bell();
  }

  void present(const Desktop& desktop) override {
    if (!session_->active()) return;
    const tui::CellCanvas picture =
        tui::compose_screen(desktop, view_, metrics_, screen_.columns(), screen_.rows(), layout_);
    screen_.show(picture, layout_.caret);
  }

  void beep(ULONG, ULONG) override {
    if (session_->active()) screen_.bell();
  }

  void shutdown() override {
    if (!session_->active()) return;
    session_->restore();
    if (!rejected_.empty()) std::fprintf(stderr, "%s\n", rejected_.c_str());
    if (inputEnded_) std::fprintf(stderr, "korvinst: the terminal's input has ended\n");
  }

 private:
  // A read that comes back empty long before its time, again and again, means
  // that the input has ended (standard input at its end, the terminal gone):
  // waiting on would only spin, so the run ends as a script's end does.
  bool input_gone(int waitMs, Clock::duration waited) {
    const bool early = waitMs < 0 || (waitMs >= MEASURABLE_WAIT_MS &&
                                      waited < std::chrono::milliseconds(waitMs) / 2);
    earlyReturns_ = early ? earlyReturns_ + 1 : 0;
    return earlyReturns_ >= EARLY_RETURNS_FOR_END;
  }

  InputEvent end_of_input() {
    inputEnded_ = true;
    InputEvent event;
    event.kind = EventKind::EndOfInput;
    event.origin = "terminal";
    return event;
  }

  static InputEvent timer_event(const Timer& timer) {
    InputEvent event;
    event.kind = EventKind::Timer;
    event.hwnd = timer.hwnd;
    event.timerId = timer.id;
    event.origin = "timer";
    return event;
  }

  static InputEvent wait_event() {
    InputEvent event;
    event.kind = EventKind::Wait;
    event.origin = "terminal";
    return event;
  }

  std::unique_ptr<tui::TerminalSession> session_;
  tui::TerminalScreen screen_;
  tui::CellMetrics metrics_;
  tui::KeyReader keys_;
  ViewState view_;
  ScreenLayout layout_;
  PointerMapping mapping_{"terminal"};
  TimerSchedule timers_;
  std::string rejected_;
  int earlyReturns_ = 0;
  bool inputEnded_ = false;
};

}  // namespace

std::unique_ptr<Backend> make_tui_backend(std::string& why) {
  auto session = tui::TerminalSession::open(why);
  if (!session) return nullptr;
  return std::make_unique<TuiBackend>(std::move(session));
}

}  // namespace korvi::platform

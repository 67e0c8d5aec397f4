#include <chrono>
#include <string>

#include "platform/presentation/device.h"
#include "platform/presentation/interactive_backend.h"
#include "platform/tui/cell_metrics.h"
#include "platform/tui/dialog_view.h"
#include "platform/tui/key_input.h"
#include "platform/tui/terminal_screen.h"
#include "platform/tui/terminal_session.h"
#include "platform/tui/tui_backend.h"

namespace korvi::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int MEASURABLE_WAIT_MS = 20;
constexpr int EARLY_RETURNS_FOR_END = 3;

// The curses terminal: the desktop composed in cells, keys and mouse read
// with a time limit, the bell.
class TerminalDevice final : public Device {
 public:
  explicit TerminalDevice(std::unique_ptr<tui::TerminalSession> session)
      : session_(std::move(session)),
        screen_(*session_),
        metrics_(!session_->colours() && !session_->dims()) {}

  const char* name() const override { return "terminal"; }
  Size screen_size() const override {
    return {static_cast<LONG>(screen_.columns()) * CELL_WIDTH,
            static_cast<LONG>(screen_.rows()) * CELL_HEIGHT};
  }
  const Metrics& metrics() const override { return metrics_; }

  void show(const Desktop& desktop, ViewState& view, ScreenLayout& layout) override {
    if (!session_->active()) return;
    const tui::CellCanvas picture =
        tui::compose_screen(desktop, view, metrics_, screen_.columns(), screen_.rows(), layout);
    screen_.show(picture, layout.caret);
  }

  std::optional<Key> wait_for_input(int timeoutMs, const ViewState&) override {
    const auto asked = Clock::now();
    const Key key = keys_.read(timeoutMs);
    if (key.kind != KeyKind::None) {
      earlyReturns_ = 0;
      return key;
    }
    if (input_gone(timeoutMs, Clock::now() - asked)) return std::nullopt;
    return key;
  }

  void invalidate() override { screen_.invalidate(); }
  void refuse() override { screen_.bell(); }
  void beep(ULONG, ULONG) override {
    if (session_->active()) screen_.bell();
  }
  bool restore(const Desktop*, ViewState&) override {
    if (!session_->active()) return false;
    session_->restore();
    return true;
  }

 private:
  // A read that comes back empty long before its time, again and again, means
  // that the input has ended (standard input at its end, the terminal gone):
  // waiting on would only spin, so the run ends as a script's end does.
  bool input_gone(int waitMs, Clock::duration waited) {
    const bool early =
        waitMs >= MEASURABLE_WAIT_MS && waited < std::chrono::milliseconds(waitMs) / 2;
    earlyReturns_ = early ? earlyReturns_ + 1 : 0;
    return earlyReturns_ >= EARLY_RETURNS_FOR_END;
  }

  std::unique_ptr<tui::TerminalSession> session_;
  tui::TerminalScreen screen_;
  tui::CellMetrics metrics_;
  tui::KeyReader keys_;
  int earlyReturns_ = 0;
};

}  // namespace

korvi::Result<std::unique_ptr<Backend>> make_tui_backend() {
  korvi::Result<std::unique_ptr<tui::TerminalSession>> session = tui::TerminalSession::open();
  if (!session) return session.problem();
  return std::unique_ptr<Backend>(
      std::make_unique<InteractiveBackend>(std::make_unique<TerminalDevice>(std::move(*session))));
}

}  // namespace korvi::platform

// The one event loop over a device: what the program paints outside the
// message loop (a file's lines and the bar, then the next file's long
// decoding) is on the screen before the program goes back to its work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/presentation/interactive_backend.h"
#include "platform/tui/cell_metrics.h"

namespace korvi::platform {
namespace {

// A device that remembers the message list's last line of every desktop it showed.
class RecordingDevice final : public Device {
 public:
  explicit RecordingDevice(std::vector<std::string>& shown) : shown_(shown) {}
  const char* name() const override { return "test"; }
  Size screen_size() const override { return {640, 480}; }
  const Metrics& metrics() const override { return metrics_; }
  void show(const Desktop& desktop, ViewState&, ScreenLayout&) override {
    const auto& items = desktop.stack.back()->controls.front().items;
    shown_.push_back(items.empty() ? "" : items.back());
  }
  std::optional<Key> wait_for_input(int, const ViewState&) override { return std::nullopt; }
  void invalidate() override {}
  void refuse() override {}
  void beep(ULONG, ULONG) override {}
  bool restore(const Desktop*, ViewState&) override { return true; }

 private:
  std::vector<std::string>& shown_;
  tui::CellMetrics metrics_;
};

TEST(InteractiveBackend, EachChangeOutsideTheMessageLoopIsShownBeforeTheProgramGoesOn) {
  std::vector<std::string> shown;
  InteractiveBackend backend(std::make_unique<RecordingDevice>(shown));
  Dialog wizard;
  wizard.controls.emplace_back().controlClass = ControlClass::ListBox;
  Desktop desktop;
  desktop.stack = {&wizard};
  // Three files, each "Installing" line, then its long decoding, then its
  // "Copy ... done" line: no change waits for the next one.
  for (const char* file : {"A", "B", "C"}) {
    wizard.controls[0].items.push_back(std::string("Installing ") + file);
    backend.present(desktop);
    ASSERT_EQ(shown.back(), std::string("Installing ") + file) << "shown while it decodes";
    wizard.controls[0].items.push_back(std::string("Copy of ") + file + " done.");
    backend.present(desktop);
    ASSERT_EQ(shown.back(), std::string("Copy of ") + file + " done.");
  }
  EXPECT_EQ(shown.size(), 6u);
}

}  // namespace
}  // namespace korvi::platform

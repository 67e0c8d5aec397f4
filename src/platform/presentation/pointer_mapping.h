// What a key or a pointer action means to the dialog that waits, on every
// screen. The keys mean what key_mapping.h says; here is the pointer, on the
// parts of the screen layout, in the metrics' units: buttons push on release
// over them (pressed while held), a click places the caret or picks a list
// line (a double click opens a directory of the file dialog), the scroll
// bars' arrows, tracks and thumbs, the wheel, the drop-down list, the title
// bar's buttons and the minimized dialog, the desktop's folders (a double
// click opens one in a window, a click on that window closes it), a drag on
// the title bar moves the dialog, Move of the system menu moves it by the
// arrow keys (Enter ends, Esc puts it back), the host's close as Close. A
// resize and a redraw draw again, and nothing acts while the terminal is too
// small to show the dialog.
//
// Only actions that the window services can do are produced, since a
// refused event ends the input.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/backend/window_model.h"
#include "platform/presentation/double_click.h"
#include "platform/presentation/key_mapping.h"
#include "platform/presentation/metrics.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform {

// The waiting dialog as the screen shows it, for the keys: its lists' rows
// and sideways steps come from the layout and the metrics.
class DialogOnScreen final : public KeyScreen {
 public:
  DialogOnScreen(const Dialog& dialog, const ScreenLayout& layout, ViewState& view,
                 const Metrics& metrics)
      : dialog_(dialog), layout_(layout), view_(view), metrics_(metrics) {}

  std::size_t& list_top(const Control& list) override;
  int list_rows(const Control& list) override;
  void scroll_sideways(const Control& list, bool left) override;
  Action move_dialog(const Dialog& dialog) override;

  // The parts of `list`, a control of the waiting dialog, where it stands.
  ListParts list_parts(const Control& list);
  void scroll_sideways_by(const Control& list, int by);

 private:
  const Dialog& dialog_;
  const ScreenLayout& layout_;
  ViewState& view_;
  const Metrics& metrics_;
};

class PointerMapping {
 public:
  using Clock = std::chrono::steady_clock;
  // `origin` names the screen in the events it makes ("terminal", "window").
  explicit PointerMapping(std::string origin) : keys_(std::move(origin)) {}

  Action map(const Key& key, const Dialog& waiting, const ScreenLayout& layout, ViewState& view,
             const Metrics& metrics, Clock::time_point now);

 private:
  Action mouse_press(const Key& key, const Dialog& dialog, DialogOnScreen& screen,
                     const ScreenLayout& layout, ViewState& view, const Metrics& metrics,
                     Clock::time_point now);
  Action click_list(const Key& key, const Dialog& dialog, const ControlPlace& place,
                    DialogOnScreen& screen, ViewState& view, Clock::time_point now);
  Action desktop_press(const Key& key, ViewState& view, const ScreenLayout& layout,
                       Clock::time_point now);

  KeyMapping keys_;
  DoubleClick doubleClick_;
};

}  // namespace korvi::platform

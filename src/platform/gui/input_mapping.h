// What a key or a mouse action in the window means to the dialog that waits.
// The keys mean what they mean on every screen (key_mapping.h); here are the
// window's own: its close button as Close, Move of the system menu, which
// moves the dialog by the arrow keys (Enter ends, Esc puts it back), and the
// mouse in pixels: buttons push on release over them (pressed while held), a
// click places the caret or picks a list line (a double click opens a
// directory of the file dialog), the scroll bars' arrows and tracks, the
// wheel, the drop-down list, the title bar's buttons and the minimized icon
// (a double click restores it), the desktop's folders (a double click opens
// one in a window, a click on that window closes it), a drag on the title bar
// moves the dialog and a drag on a scroll thumb scrolls the list with it.
//
// Only actions that the window services can do are produced, since a
// refused event ends the input.
#pragma once

#include <chrono>
#include <cstddef>

#include "platform/presentation/double_click.h"
#include "platform/presentation/key_mapping.h"
#include "platform/backend/window_model.h"
#include "platform/render/screen_renderer.h"
#include "platform/render/view_state.h"

namespace korvi::platform::gui {

using platform::Action;
using platform::ActionKind;
using platform::Key;
using platform::KeyKind;

class InputMapping {
 public:
  using Clock = std::chrono::steady_clock;
  Action map(const Key& key, const Dialog& waiting, const render::ScreenLayout& layout,
             render::ViewState& view, Clock::time_point now);

 private:
  Action mouse_press(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                     render::ViewState& view, Clock::time_point now);
  Action click_list(const Key& key, const Dialog& dialog, const Control& list,
                    const render::DialogLayout& place, render::ViewState& view,
                    Clock::time_point now);
  Action desktop_press(const Key& key, render::ViewState& view, const render::ScreenLayout& layout,
                       Clock::time_point now);

  KeyMapping keys_{"window"};
  DoubleClick doubleClick_;
};

}  // namespace korvi::platform::gui

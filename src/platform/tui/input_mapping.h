// What a key or a mouse action on the terminal means to the dialog that
// waits. The keys mean what they mean on every screen (key_mapping.h); here
// are the terminal's own: a resize and Ctrl+L draw again, nothing acts while
// the terminal is too small to show the dialog, and the mouse in cells:
// clicks on buttons, fields and list lines (a double click opens a directory
// of the file dialog), a list's scroll bars, the wheel, the system menu's
// marker, minimize and restore, the lines of an open menu.
#pragma once

#include <chrono>
#include <cstddef>

#include "platform/presentation/double_click.h"
#include "platform/presentation/key_mapping.h"
#include "platform/backend/window_model.h"
#include "platform/tui/key_input.h"
#include "platform/tui/screen_layout.h"

namespace korvi::platform::tui {

using platform::Action;
using platform::ActionKind;

class InputMapping {
 public:
  Action map(const Key& key, const Dialog& waiting, const ScreenLayout& layout, ViewState& view,
             std::chrono::steady_clock::time_point now);

 private:
  KeyMapping keys_{"terminal"};
  DoubleClick doubleClick_;
};

}  // namespace korvi::platform::tui

// What every backend that shows the desktop needs from its model, whatever it
// draws with: which dialog waits for input, which controls a dialog shows, in
// which order and in what state, and which frame it has.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/backend/window_model.h"

namespace korvi::platform {

// The dialog that waits for input: the top of the modal stack; null when none.
const Dialog* waiting_dialog(const Desktop& desktop);

// True when the dialog at `index` of the modal stack is the one that waits.
bool is_waiting(const Desktop& desktop, std::size_t index);

// A dialog of the modal stack as the screen shows it: whether it waits, and
// for a minimized one its place in the row of minimized dialogs, which line
// up in stack order.
struct StackedDialog {
  const Dialog* dialog = nullptr;
  bool waiting = false;
  std::optional<int> minimizedSlot;
};

// The dialogs of the modal stack in painting order, bottom first.
std::vector<StackedDialog> stacked_dialogs(const Desktop& desktop);

// An icon static (SS_ICON or SS_SYSICON).
bool is_icon(const Control& control);

// The indexes of the dialog's painted controls (visible, the frame apart),
// in painting order. Where controls overlap, what a person needs wins: icons
// go first (a text is worth more than decoration), the default button and
// the focused control last (overlapping buttons still show the one that Enter
// pushes); otherwise template order.
std::vector<std::size_t> painting_order(const Dialog& dialog);

// The dialog's default push button: Enter pushes it, and it shows so.
bool is_default_button(const Dialog& dialog, const Control& control);

// The control at `index` shows the focus only in the dialog that waits.
bool shows_focus(const Dialog& dialog, std::size_t index, bool waiting);

// A dialog border, asked for by the frame or by the dialog's style.
bool has_dialog_border(const Dialog& dialog);

}  // namespace korvi::platform

/*
 * Answers what a backend asks about the desktop model, from the model alone and without keeping
 * state. The modal stack runs from bottom to top, so its last entry is the dialog that waits.
 * Painting order comes from sorting the visible controls by layer, where the default button and
 * the focused control share the top one.
 */
#include "platform/presentation/paint_order.h"

#include <algorithm>

#include "platform/api/pmwin.h"

namespace korvi::platform {
namespace {

enum Layer { ICONS, CONTROLS, DEFAULT_AND_FOCUS };

// The icon test comes first, so an icon stays in the lowest layer even when it has the focus.
Layer layer_of(const Dialog& dialog, std::size_t index) {
  const Control& control = dialog.controls[index];
  if (is_icon(control)) return ICONS;
  if (index == dialog.focus || is_default_button(dialog, control)) return DEFAULT_AND_FOCUS;
  return CONTROLS;
}

}  // namespace

const Dialog* waiting_dialog(const Desktop& desktop) {
  return desktop.stack.empty() ? nullptr : desktop.stack.back();
}

bool is_waiting(const Desktop& desktop, std::size_t index) {
  // Adding to the index rather than subtracting from the size avoids wraparound on an empty stack.
  return index + 1 == desktop.stack.size();
}

std::vector<StackedDialog> stacked_dialogs(const Desktop& desktop) {
  std::vector<StackedDialog> dialogs;
  int minimizedSlot = 0;
  for (std::size_t i = 0; i < desktop.stack.size(); ++i) {
    StackedDialog entry{desktop.stack[i], is_waiting(desktop, i), std::nullopt};
    // Only minimized dialogs use up a slot: if the first and third of three are minimized, they
    // get 0 and 1.
    if (entry.dialog->minimized) entry.minimizedSlot = minimizedSlot++;
    dialogs.push_back(entry);
  }
  return dialogs;
}

bool is_icon(const Control& control) {
  const ULONG kind = control.style & SS_KIND_MASK;
  return control.controlClass == ControlClass::Static && (kind == SS_ICON || kind == SS_SYSICON);
}

std::vector<std::size_t> painting_order(const Dialog& dialog) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
    const Control& control = dialog.controls[i];
    if (control.visible && control.controlClass != ControlClass::Frame) order.push_back(i);
  }
  // The sort must be stable, or controls of the same layer would lose their template order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return layer_of(dialog, a) < layer_of(dialog, b);
  });
  return order;
}

bool is_default_button(const Dialog& dialog, const Control& control) {
  return control.controlClass == ControlClass::PushButton && control.id == dialog.defaultButton;
}

bool shows_focus(const Dialog& dialog, std::size_t index, bool waiting) {
  return waiting && dialog.focus == index;
}

bool has_dialog_border(const Dialog& dialog) {
  return (dialog.frameFlags & FCF_DLGBORDER) != 0 || (dialog.style & FS_DLGBORDER) != 0;
}

}  // namespace korvi::platform

// Paints one control of a dialog in its rectangle (window rows from the top):
// push buttons (raised, pressed, the default one's heavier outline, the focus
// mark, the mnemonic underlined, greyed when disabled), static texts and
// icons, entry fields (sunken, with the caret), list boxes with their scroll
// bars, and closed drop-down lists.
#pragma once

#include "platform/backend/window_model.h"
#include "platform/render/framebuffer.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform::render {

struct ControlState {
  bool focused = false;    // the focus of the dialog that waits for input
  bool isDefault = false;  // the dialog's default push button
  bool pressed = false;    // held down by the mouse
};

void paint_control(WindowSurface& surface, const Control& control, const ScreenRect& rect,
                   ControlState state, ViewState& view);

// A 32 by 32 icon with its mask, its top left corner at (x, y).
void draw_icon(WindowSurface& surface, const IconResource& icon, int x, int y);

}  // namespace korvi::platform::render

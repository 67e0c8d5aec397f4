// The dialog that the key and click tests of every screen press on: Cancel,
// a disabled Previous, Next, an entry field holding "C:\APPS" with the caret
// after "C:\" and room for 10 characters, a list box of 30 lines ("line 0"
// ...) and a static, in that (tab) order, focus on Cancel; its system menu
// Restore, Move, Close and the window list.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>

#include "platform/api/os2def.h"
#include "platform/api/pmwin.h"
#include "platform/presentation/key_mapping.h"
#include "platform/backend/window_model.h"

namespace korvi_test {

namespace keyed {
inline constexpr std::size_t CANCEL = 0, PREVIOUS = 1, NEXT = 2, FIELD = 3, LIST = 4, STATIC = 5;
inline constexpr USHORT CANCEL_ID = 2, NEXT_ID = 1;
}  // namespace keyed

// A control of class `kind` with window handle 1000 + `id`.
korvi::platform::Control keyed_control(ControlClass kind, USHORT id, std::string text,
                                       ULONG style = WS_VISIBLE | WS_TABSTOP);

korvi::platform::Dialog keyed_dialog();

// Applies a focus, edit or selection to `dialog` as the window services would.
void apply_user_action(korvi::platform::Dialog& dialog, const korvi::platform::Action& action);

// One key on a list box: the line it selects and the top line then in view.
struct ListStep {
  korvi::platform::KeyKind kind;
  std::size_t selection;
  std::size_t top;
};

// Presses each step's key with `press`, applies the selection to `dialog`
// and checks it, and the list's `top` line, against the step.
void expect_list_steps(
    std::span<const ListStep> steps, korvi::platform::Dialog& dialog,
    const std::function<korvi::platform::Action(korvi::platform::KeyKind)>& press,
    const std::size_t& top);

}  // namespace korvi_test

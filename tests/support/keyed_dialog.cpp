/*
 * Builds a dialog model by hand and applies to it the actions that key handling answers.
 * expect_list_steps joins the two halves: each key's action is checked and then applied, so the
 * next key starts from the state the previous one left. The positions in namespace keyed must
 * match the order in which keyed_dialog adds its controls.
 */
#include "support/keyed_dialog.h"

#include <gtest/gtest.h>

namespace korvi_test {

using korvi::platform::Action;
using korvi::platform::ActionKind;
using korvi::platform::Control;
using korvi::platform::Dialog;

Control keyed_control(ControlClass kind, USHORT id, std::string text, ULONG style) {
  Control c;
  c.controlClass = kind;
  c.id = id;
  // Distinct ids give distinct handles, such as 1101 for id 101; apply_user_action finds its
  // control by this handle.
  c.hwnd = static_cast<HWND>(1000 + id);
  c.text = std::move(text);
  c.style = style;
  return c;
}

Dialog keyed_dialog() {
  Dialog dialog;
  dialog.hwnd = 7;
  dialog.systemMenu = {SC_RESTORE, SC_MOVE, SC_CLOSE, SC_TASKMANAGER};
  dialog.controls.push_back(keyed_control(ControlClass::PushButton, keyed::CANCEL_ID, "~Cancel"));
  Control previous = keyed_control(ControlClass::PushButton, 105, "<<~Previous");
  previous.enabled = false;
  dialog.controls.push_back(previous);
  dialog.controls.push_back(keyed_control(ControlClass::PushButton, keyed::NEXT_ID, "~Next>>"));
  Control field = keyed_control(ControlClass::EntryField, 117, "C:\\APPS");
  field.textLimit = 10;
  field.caret = 3;
  dialog.controls.push_back(field);
  Control list = keyed_control(ControlClass::ListBox, 101, "");
  for (int i = 0; i < 30; ++i) list.items.push_back("line " + std::to_string(i));
  dialog.controls.push_back(list);
  dialog.controls.push_back(
      keyed_control(ControlClass::Static, 104, "prompt", WS_VISIBLE | SS_TEXT));
  // Focus is a position in controls (0), not the button's id (2).
  dialog.focus = keyed::CANCEL;
  return dialog;
}

// For Focus the action's index is a position among the controls; for Select it is a line of the
// list whose handle matches. A handle that matches no control changes nothing.
void apply_user_action(Dialog& dialog, const Action& action) {
  if (action.kind == ActionKind::Focus) dialog.focus = action.index;
  for (Control& c : dialog.controls) {
    if (c.hwnd != action.hwnd) continue;
    if (action.kind == ActionKind::Edit) c.text = action.text, c.caret = action.caret;
    if (action.kind == ActionKind::Select) c.selection = action.index;
  }
}

// `top` is a reference so that each comparison sees its current value, after the selection has
// been applied. An action of another kind fails the ASSERT, which leaves this function and skips
// the remaining steps.
void expect_list_steps(std::span<const ListStep> steps, Dialog& dialog,
                       const std::function<Action(korvi::platform::KeyKind)>& press,
                       const std::size_t& top) {
  for (const ListStep& s : steps) {
    SCOPED_TRACE(static_cast<int>(s.kind));
    const Action a = press(s.kind);
    ASSERT_EQ(a.kind, ActionKind::Select);
    EXPECT_EQ(a.index, s.selection);
    apply_user_action(dialog, a);
    EXPECT_EQ(top, s.top);
  }
}

}  // namespace korvi_test

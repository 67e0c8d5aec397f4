/*
 * Looks up the wizard's controls in a desktop snapshot by template and control id. Each lookup
 * passes a missing dialog or control on as null, or as empty text for the prompt.
 */
#include "app/wizard_on_screen.h"

#include "ui/res/control_ids.h"
#include "ui/res/resources.h"

namespace korvi {

using platform::Control;
using platform::Desktop;
using platform::Dialog;
using platform::DialogKind;

const Dialog* open_template(const Desktop& desktop, USHORT templateId) {
  for (const Dialog* dialog : desktop.stack) {
    // The kind is tested too, so a dialog of another kind never matches on its id alone; the first
    // match in stack order wins.
    if (dialog->kind == DialogKind::Template && dialog->templateId == templateId) return dialog;
  }
  return nullptr;
}

const Control* control(const Dialog& dialog, USHORT id) {
  for (const Control& item : dialog.controls) {
    if (item.id == id) return &item;
  }
  return nullptr;
}

const std::vector<std::string>* message_lines(const Desktop& desktop) {
  const Dialog* wizard = open_template(desktop, WIZARD_DIALOG_ID);
  const Control* list = wizard != nullptr ? control(*wizard, MESSAGE_LIST_ID) : nullptr;
  // Points into the desktop's own list, so it must not outlive that control.
  return list != nullptr ? &list->items : nullptr;
}

std::string prompt_text(const Desktop& desktop) {
  const Dialog* wizard = open_template(desktop, WIZARD_DIALOG_ID);
  const Control* prompt = wizard != nullptr ? control(*wizard, PROMPT_LINE_ID) : nullptr;
  return prompt != nullptr ? prompt->text : std::string();
}

}  // namespace korvi

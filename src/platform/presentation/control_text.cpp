/*
 * Turns control and menu texts into what is shown. One pass over a label drops the mnemonic marks
 * and notes where the first marked letter lands, and the system menu's lines go through that same
 * pass. The items of a drop-down list do not, so a "~" in them stays.
 */
#include "platform/presentation/control_text.h"

#include "platform/api/pmwin.h"
#include "platform/window/system_commands.h"

namespace korvi::platform {
namespace {

constexpr char MNEMONIC_MARK = '~';

}  // namespace

ButtonLabel button_label(std::string_view text) {
  ButtonLabel label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "~" at the very end marks nothing and stays.
    if (text[i] == MNEMONIC_MARK && i + 1 < text.size()) {
      // Taken before the marked letter is pushed, so it is that letter's index in the stripped
      // text: "Mi~nimize" gives "Minimize" and 2. A later mark is dropped without moving it.
      if (label.mnemonic == std::string::npos) label.mnemonic = label.text.size();
      continue;
    }
    label.text.push_back(text[i]);
  }
  return label;
}

std::string_view system_command_label(USHORT command) {
  switch (command) {
    case SC_RESTORE: return "~Restore";
    case SC_MOVE: return "~Move";
    case SC_SIZE: return "~Size";
    case SC_MINIMIZE: return "Mi~nimize";
    case SC_MAXIMIZE: return "Ma~ximize";
    case SC_HIDE: return "~Hide";
    case SC_CLOSE: return "~Close";
    case SC_TASKMANAGER: return "~Window list";
    default: return "?";
  }
}

std::vector<MenuLine> menu_lines(const Dialog& dialog, const Popup& popup) {
  std::vector<MenuLine> lines;
  if (popup.kind == PopupKind::SystemMenu) {
    for (USHORT command : popup.items) {
      const ButtonLabel label = button_label(system_command_label(command));
      lines.push_back({label.text, label.mnemonic, system_command_enabled(dialog, command)});
    }
    return lines;
  }
  for (const Control& control : dialog.controls)
    if (control.hwnd == popup.owner)
      for (const std::string& item : control.items) lines.push_back({item});
  return lines;
}

}  // namespace korvi::platform

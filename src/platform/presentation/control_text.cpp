#include "platform/presentation/control_text.h"

#include "platform/api/pmwin.h"

namespace korvi::platform {
namespace {

constexpr char MNEMONIC_MARK = '~';

}  // namespace

ButtonLabel button_label(std::string_view text) {
  ButtonLabel label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "~" at the very end marks nothing and stays.
    if (text[i] == MNEMONIC_MARK && i + 1 < text.size()) {
      if (label.mnemonic == std::string::npos) label.mnemonic = label.text.size();
      continue;
    }
    label.text.push_back(text[i]);
  }
  return label;
}

std::string_view system_command_name(USHORT command) {
  switch (command) {
    case SC_RESTORE: return "Restore";
    case SC_MOVE: return "Move";
    case SC_SIZE: return "Size";
    case SC_MINIMIZE: return "Minimize";
    case SC_MAXIMIZE: return "Maximize";
    case SC_HIDE: return "Hide";
    case SC_CLOSE: return "Close";
    case SC_TASKMANAGER: return "Window list";
    default: return "?";
  }
}

std::vector<std::string> menu_lines(const Dialog& dialog, const Popup& popup) {
  std::vector<std::string> lines;
  if (popup.kind == PopupKind::SystemMenu) {
    for (USHORT command : popup.items) lines.emplace_back(system_command_name(command));
    return lines;
  }
  for (const Control& control : dialog.controls)
    if (control.hwnd == popup.owner) lines = control.items;
  return lines;
}

}  // namespace korvi::platform

// What the texts of controls and menus read on the screen, whatever draws
// them: a push button's label without its mnemonic mark, the words of the
// system menu's commands, the lines of an open menu.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/os2def.h"
#include "platform/presentation/popup.h"
#include "platform/backend/window_model.h"

namespace korvi::platform {

// The text of a push button without its "~", and the index of its mnemonic
// letter in that text (std::string::npos when none).
struct ButtonLabel {
  std::string text;
  std::size_t mnemonic = std::string::npos;
};
ButtonLabel button_label(std::string_view text);

// The label of a system-menu command, its mnemonic marked ("~Restore",
// "Mi~nimize", "~Close", ...).
std::string_view system_command_label(USHORT command);

// One line of an open menu: its text, the index of its mnemonic letter
// (std::string::npos when none), and whether it can be chosen (a greyed
// line cannot).
struct MenuLine {
  std::string text;
  std::size_t mnemonic = std::string::npos;
  bool enabled = true;
  bool operator==(const MenuLine&) const = default;
};

// The lines of `popup` open over `dialog`: the system menu's commands, or
// the items of the drop-down list (none when the dialog has no such control).
std::vector<MenuLine> menu_lines(const Dialog& dialog, const Popup& popup);

}  // namespace korvi::platform

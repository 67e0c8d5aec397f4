// Control identifiers of the program's dialog templates: fixed numbers that
// the templates and the code share.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

// Template 100, the wizard.
inline constexpr USHORT NEXT_BUTTON_ID = 1;  // "~Next>>", later "END"
inline constexpr USHORT CANCEL_BUTTON_ID = 2;
inline constexpr USHORT MESSAGE_LIST_ID = 101;
inline constexpr USHORT VERSION_LINE_ID = 102;
inline constexpr USHORT INTRO_LINE_ID = 103;
inline constexpr USHORT PROMPT_LINE_ID = 104;
inline constexpr USHORT PREVIOUS_BUTTON_ID = 105;
inline constexpr USHORT HELP_BUTTON_ID = 106;
inline constexpr USHORT MESSAGES_LABEL_ID = 107;
inline constexpr USHORT TARGET_FIELD_ID = 117;
inline constexpr USHORT BROWSE_BUTTON_ID = 118;
inline constexpr USHORT PROGRAM_ICON_ITEM_ID = 100;
inline constexpr USHORT DISK_ICON_ITEM_ID = 116;

// Template 5003, the confirmation box.
inline constexpr USHORT YES_BUTTON_ID = 6;
inline constexpr USHORT NO_BUTTON_ID = 7;
inline constexpr USHORT QUESTION_BACKDROP_ID = 5095;  // shared by two statics no code addresses
inline constexpr USHORT QUESTION_TEXT_ID = 5004;

}  // namespace korvi

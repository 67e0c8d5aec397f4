// Colours as 0xRRGGBB: the platform's fixed colours by their standard values
// and the system colours of the default scheme.
//
// The system-colour table (the stand-in's default scheme):
//
//   | role                          | value  |
//   | ----------------------------- | ------ |
//   | SYSCLR_DIALOGBACKGROUND       | cccccc |
//   | SYSCLR_ACTIVETITLETEXTBGND    | 000080 |  the active title bar
//   | title text                    | ffffff |
//   | window text                   | 000000 |
//   | disabled text                 | 808080 |
//   | button face                   | cccccc |
//   | button light edge             | ffffff |
//   | button dark edge              | 808080 |
//   | frame outline                 | 000000 |
//   | entry field and list          | ffffff |
//   | selection, text on it         | 000080, ffffff |
//   | desktop                       | 008080 |
#pragma once

#include <cstdint>

#include "platform/api/os2def.h"

namespace korvi::platform::render {

using Rgb = std::uint32_t;

// The value of a colour as the drawing calls name it (CLR_*, SYSCLR_*, and the
// 4-bit colour indexes of icons, which are CLR_* 0..15). An unknown colour is
// drawn black.
Rgb colour_value(LONG colour);

// The scheme's roles that no drawing call names.
namespace scheme {
inline constexpr Rgb DIALOG_BACKGROUND = 0xcccccc;
inline constexpr Rgb ACTIVE_TITLE = 0x000080;
inline constexpr Rgb TITLE_TEXT = 0xffffff;
inline constexpr Rgb WINDOW_TEXT = 0x000000;
inline constexpr Rgb DISABLED_TEXT = 0x808080;
inline constexpr Rgb BUTTON_FACE = 0xcccccc;
inline constexpr Rgb BUTTON_LIGHT = 0xffffff;
inline constexpr Rgb BUTTON_DARK = 0x808080;
inline constexpr Rgb OUTLINE = 0x000000;
inline constexpr Rgb FIELD = 0xffffff;
inline constexpr Rgb SELECTION = 0x000080;
inline constexpr Rgb SELECTION_TEXT = 0xffffff;
inline constexpr Rgb DESKTOP = 0x008080;
}  // namespace scheme

}  // namespace korvi::platform::render

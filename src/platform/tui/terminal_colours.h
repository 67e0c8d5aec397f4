// The platform's colours (CLR_*, SYSCLR_*) in terms of the terminal's sixteen
// colours, and how a cell reads on a terminal without colours.
#pragma once

#include "platform/api/os2def.h"
#include "platform/api/pmgpi.h"

namespace korvi::platform::tui {

// The sixteen terminal colours in their usual order: 0..7 the base colours,
// 8..15 their bright forms.
enum class TerminalColour : int {
  Black = 0,
  Red = 1,
  Green = 2,
  Yellow = 3,
  Blue = 4,
  Magenta = 5,
  Cyan = 6,
  LightGray = 7,
  DarkGray = 8,
  BrightRed = 9,
  BrightGreen = 10,
  BrightYellow = 11,
  BrightBlue = 12,
  BrightMagenta = 13,
  BrightCyan = 14,
  White = 15,
};
inline constexpr int BASE_COLOURS = 8;

TerminalColour terminal_colour(LONG platformColour);

// Without colours, a cell whose background is dark is shown in reverse video
// so that filled boxes (the progress bar) and the title bar stay visible.
bool is_dark(LONG platformColour);

// The colours that the terminal's own drawing uses (the desktop behind the
// dialogs, the title bar, fields and lists).
inline constexpr LONG DESKTOP_COLOUR = CLR_DARKBLUE;
inline constexpr LONG TITLE_COLOUR = SYSCLR_ACTIVETITLETEXTBGND;
inline constexpr LONG TITLE_TEXT_COLOUR = CLR_WHITE;
inline constexpr LONG DIALOG_COLOUR = SYSCLR_DIALOGBACKGROUND;
inline constexpr LONG TEXT_COLOUR = CLR_BLACK;
inline constexpr LONG FIELD_COLOUR = CLR_WHITE;
inline constexpr LONG DISABLED_TEXT_COLOUR = CLR_DARKGRAY;
inline constexpr LONG MNEMONIC_COLOUR = CLR_RED;
inline constexpr LONG DEFAULT_BUTTON_COLOUR = CLR_DARKBLUE;

}  // namespace korvi::platform::tui

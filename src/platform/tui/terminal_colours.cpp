/*
 * Maps platform colours to the terminal's sixteen and sorts those into dark and light.
 * TerminalScreen uses the first mapping to choose colour pairs and the second to decide on reverse
 * video where there are no colours.
 */
#include "platform/tui/terminal_colours.h"

#include "platform/api/pmgpi.h"

namespace korvi::platform::tui {

TerminalColour terminal_colour(LONG colour) {
  switch (colour) {
    case CLR_BLACK: return TerminalColour::Black;
    case CLR_WHITE: return TerminalColour::White;
    // The platform's default background is white; its neutral colour black.
    case CLR_BACKGROUND: return TerminalColour::White;
    case CLR_NEUTRAL: return TerminalColour::Black;
    // The plain platform colours take the bright forms and the CLR_DARK ones the base forms. With
    // only eight colours TerminalScreen folds them together: BrightBlue, 12, becomes 4 with bold,
    // the same base as CLR_DARKBLUE.
    case CLR_BLUE: return TerminalColour::BrightBlue;
    case CLR_RED: return TerminalColour::BrightRed;
    case CLR_PINK: return TerminalColour::BrightMagenta;
    case CLR_GREEN: return TerminalColour::BrightGreen;
    case CLR_CYAN: return TerminalColour::BrightCyan;
    case CLR_YELLOW: return TerminalColour::BrightYellow;
    case CLR_DARKGRAY: return TerminalColour::DarkGray;
    case CLR_DARKBLUE: return TerminalColour::Blue;
    case CLR_DARKRED: return TerminalColour::Red;
    case CLR_DARKPINK: return TerminalColour::Magenta;
    case CLR_DARKGREEN: return TerminalColour::Green;
    case CLR_DARKCYAN: return TerminalColour::Cyan;
    case CLR_BROWN: return TerminalColour::Yellow;
    case CLR_PALEGRAY: return TerminalColour::LightGray;
    case SYSCLR_ACTIVETITLETEXTBGND: return TerminalColour::Blue;
    case SYSCLR_DIALOGBACKGROUND: return TerminalColour::LightGray;
    // An unlisted value gets the colour of the dialog background, and so also counts as light in
    // is_dark.
    default: return TerminalColour::LightGray;
  }
}

bool is_dark(LONG colour) {
  switch (terminal_colour(colour)) {
    case TerminalColour::White:
    case TerminalColour::LightGray:
    case TerminalColour::BrightYellow:
    case TerminalColour::BrightCyan: return false;
    default: return true;
  }
}

}  // namespace korvi::platform::tui

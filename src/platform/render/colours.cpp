/*
 * Maps a drawing call's colour number to 0xRRGGBB in one switch, with literal values for the CLR_
 * names and the scheme's constants for two system colours.
 */
#include "platform/render/colours.h"

#include "platform/api/pmgpi.h"

namespace korvi::platform::render {

Rgb colour_value(LONG colour) {
  switch (colour) {
    case CLR_WHITE: return 0xffffff;
    case CLR_BLACK: return 0x000000;
    // The default background and neutral colours of a presentation space.
    case CLR_BACKGROUND: return 0xffffff;
    // Fixed, whatever the surface being painted holds.
    case CLR_NEUTRAL: return 0x000000;
    case CLR_BLUE: return 0x0000ff;
    case CLR_RED: return 0xff0000;
    case CLR_PINK: return 0xff00ff;
    case CLR_GREEN: return 0x00ff00;
    case CLR_CYAN: return 0x00ffff;
    case CLR_YELLOW: return 0xffff00;
    case CLR_DARKGRAY: return 0x808080;
    case CLR_DARKBLUE: return 0x000080;
    case CLR_DARKRED: return 0x800000;
    case CLR_DARKPINK: return 0x800080;
    case CLR_DARKGREEN: return 0x008000;
    case CLR_DARKCYAN: return 0x008080;
    case CLR_BROWN: return 0x808000;
    case CLR_PALEGRAY: return 0xcccccc;
    // Taken from the scheme, so a change there reaches drawing calls that name these colours.
    case SYSCLR_ACTIVETITLETEXTBGND: return scheme::ACTIVE_TITLE;
    case SYSCLR_DIALOGBACKGROUND: return scheme::DIALOG_BACKGROUND;
    // A system colour without a case above ends here too.
    default: return 0x000000;
  }
}

}  // namespace korvi::platform::render

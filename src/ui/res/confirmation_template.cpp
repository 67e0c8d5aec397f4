// Dialog template 5003: the confirmation box. No title bar and no system
// menu; the two statics 5095 share their id and are never addressed.
#include "platform/api/pmwin.h"
#include "ui/confirmation_box.h"
#include "ui/res/control_ids.h"
#include "ui/res/resources.h"

namespace korvi {
namespace {

// BS_DEFAULT is left out here because one button of a dialog may carry it; the No entry adds it
// itself.
constexpr ULONG BUTTON = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;

// No is the default button, so Enter keeps the installation going and quitting takes a deliberate
// Yes. Positions are dialog units with y growing upwards: the buttons sit at y 1, and the question
// text reaches from 32 to 101 within a frame 106 high. Yes spans x 23 to 82 and No starts at 82,
// so changing one width means moving the other button.
constexpr DialogItem ITEMS[] = {
    {ControlClass::Frame, static_cast<USHORT>(CONFIRMATION_DIALOG_ID), nullptr, 120, 100, 186, 106,
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, FCF_DLGBORDER | FCF_NOBYTEALIGN,
     "8.Helv"},
    {ControlClass::Static, QUESTION_BACKDROP_ID, "", 1, 21, 183, 84,
     WS_VISIBLE | SS_TEXT | WS_GROUP},
    {ControlClass::Static, QUESTION_TEXT_ID, "", 10, 32, 171, 69,
     WS_VISIBLE | SS_TEXT | DT_WORDBREAK | WS_GROUP},
    {ControlClass::Static, PROGRAM_ICON_ITEM_ID, nullptr, 163, 3, 22, 16,
     WS_VISIBLE | SS_ICON | WS_GROUP, 0, nullptr, APP_ICON_ID},
    {ControlClass::Static, QUESTION_BACKDROP_ID, nullptr, 1, 3, 22, 16,
     WS_VISIBLE | SS_SYSICON | WS_GROUP, 0, nullptr, SPTR_ICONWARNING},
    {ControlClass::PushButton, NO_BUTTON_ID, "~No", 82, 1, 58, 20, BUTTON | BS_DEFAULT},
    {ControlClass::PushButton, YES_BUTTON_ID, "~Yes", 23, 1, 59, 20, BUTTON},
};

constexpr DialogTemplate TEMPLATE{static_cast<USHORT>(CONFIRMATION_DIALOG_ID), ITEMS};

}  // namespace

const DialogTemplate& confirmation_template() { return TEMPLATE; }

}  // namespace korvi

// Dialog template 100: the wizard. It has no border style of its own; the
// border, panel and groove are painted (frame_painting.cpp).
#include "platform/api/pmwin.h"
#include "ui/res/control_ids.h"
#include "ui/res/resources.h"

namespace korvi {
namespace {

constexpr ULONG FRAME_STYLE = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_NOBYTEALIGN;
// No maximise button and no sizing border: the control positions below are fixed and nothing here
// lays them out again.
constexpr ULONG FRAME_CONTROLS = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
constexpr ULONG CENTRED_LINE = WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER | WS_GROUP;
constexpr ULONG BUTTON = WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP;
constexpr ULONG ICON = WS_VISIBLE | SS_ICON | WS_GROUP;

// Positions are dialog units with y growing upwards. The four bottom buttons are 52 wide and start
// at 3, 59, 113 and 168, so the last ends at 220 within the frame's 224; a wider button needs the
// whole row moved. The target field ends at x 161 and Browse starts at 168 beside it. Both are
// visible in the template, but the dialog's initialisation hides them until the path is asked for.
// Cancel carries BS_DEFAULT, so Enter leads to the quit question unless another button has the
// focus. The prompt line starts empty and is filled as the states advance.
constexpr DialogItem ITEMS[] = {
    {ControlClass::Frame, WIZARD_DIALOG_ID, "KORVI Installer", 20, 41, 224, 156, FRAME_STYLE,
     FRAME_CONTROLS, "8.Helv"},
    {ControlClass::Static, VERSION_LINE_ID, "Korvi installer Version 4.34", 5, 143, 213, 8,
     CENTRED_LINE},
    {ControlClass::Static, INTRO_LINE_ID, "This will install the software on your PC", 5, 135, 213,
     8, CENTRED_LINE},
    {ControlClass::PushButton, CANCEL_BUTTON_ID, "~Cancel", 3, 7, 52, 14, BUTTON | BS_DEFAULT},
    {ControlClass::PushButton, PREVIOUS_BUTTON_ID, "<<~Previous", 59, 7, 52, 14, BUTTON},
    {ControlClass::PushButton, NEXT_BUTTON_ID, "~Next>>", 113, 7, 52, 14, BUTTON},
    {ControlClass::PushButton, HELP_BUTTON_ID, "Help", 168, 7, 52, 14, BUTTON},
    {ControlClass::Static, MESSAGES_LABEL_ID, "Messages :", 4, 126, 99, 8,
     WS_VISIBLE | SS_TEXT | WS_GROUP},
    {ControlClass::ListBox, MESSAGE_LIST_ID, nullptr, 5, 63, 213, 59,
     WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL, 0, "8.Helv"},
    {ControlClass::Static, PROMPT_LINE_ID, "", 5, 52, 213, 8,
     WS_VISIBLE | SS_TEXT | DT_VCENTER | WS_GROUP},
    {ControlClass::EntryField, TARGET_FIELD_ID, "", 5, 40, 156, 8,
     WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL},
    {ControlClass::PushButton, BROWSE_BUTTON_ID, "~Browse", 168, 36, 52, 14, BUTTON},
    {ControlClass::Static, PROGRAM_ICON_ITEM_ID, nullptr, 183, 123, 16, 15, ICON, 0, nullptr,
     APP_ICON_ID},
    {ControlClass::Static, DISK_ICON_ITEM_ID, nullptr, 206, 123, 16, 15, ICON, 0, nullptr,
     DISK_ICON_ID},
};

constexpr DialogTemplate TEMPLATE{WIZARD_DIALOG_ID, ITEMS};

}  // namespace

const DialogTemplate& wizard_template() { return TEMPLATE; }

}  // namespace korvi

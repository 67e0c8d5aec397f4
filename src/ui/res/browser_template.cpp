// Dialog template 256: the directory browser, a custom template of the
// standard file dialog with the identifiers that dialog expects. The layout
// is made for the file-list part hidden: some labels share a place and the
// two list boxes overlap; the file-name label lies outside the dialog.
#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "ui/directory_browser.h"
#include "ui/res/resources.h"

namespace korvi {
namespace {

constexpr ULONG LABEL = WS_VISIBLE | SS_TEXT | WS_GROUP;
constexpr ULONG DROP_DOWN = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr ULONG ICON = WS_VISIBLE | SS_ICON | WS_GROUP;
constexpr ULONG BUTTON = WS_VISIBLE | BS_PUSHBUTTON;

constexpr DialogItem ITEMS[] = {
    {ControlClass::Frame, static_cast<USHORT>(BROWSER_DIALOG_ID), nullptr, 39, 45, 181, 159,
     WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER, FCF_TITLEBAR | FCF_SYSMENU,
     "8.Helv"},
    {ControlClass::Static, DID_FILENAME_TXT, "Open  filename:", 257, 6, 150, 173,
     WS_VISIBLE | SS_HALFTONEFRAME | WS_GROUP},
    {ControlClass::EntryField, DID_FILENAME_ED, "", 7, 140, 170, 8,
     WS_VISIBLE | WS_TABSTOP | ES_MARGIN | ES_AUTOSCROLL},
    {ControlClass::Static, DID_FILTER_TXT, "Type of file:", 6, 128, 160, 8, LABEL},
    {ControlClass::ComboBox, DID_FILTER_CB, nullptr, 7, 93, 172, 35, DROP_DOWN},
    {ControlClass::Static, DID_DRIVE_TXT, "Drive:", 6, 149, 133, 8, LABEL},
    {ControlClass::ComboBox, DID_DRIVE_CB, nullptr, 6, 80, 133, 68, DROP_DOWN},
    {ControlClass::Static, DID_FILES_TXT, "File:", 6, 149, 133, 8, LABEL},
    {ControlClass::ListBox, DID_FILES_LB, nullptr, 6, 25, 133, 86,
     WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL},
    {ControlClass::Static, DID_DIRECTORY_TXT, "Directory:", 6, 128, 128, 8, LABEL},
    {ControlClass::ListBox, DID_DIRECTORY_LB, nullptr, 6, 26, 133, 101,
     WS_VISIBLE | WS_TABSTOP | LS_OWNERDRAW | LS_HORZSCROLL},
    {ControlClass::PushButton, static_cast<USHORT>(DID_OK), "~Ok", 80, 4, 59, 14,
     BUTTON | WS_GROUP | WS_TABSTOP | BS_DEFAULT},
    {ControlClass::PushButton, static_cast<USHORT>(DID_CANCEL), "~Cancel", 6, 4, 59, 14, BUTTON},
    {ControlClass::PushButton, DID_HELP_PB, "~Help", 91, 4, 59, 14,
     BUTTON | BS_HELP | BS_NOPOINTERFOCUS},
    {ControlClass::Static, 116, nullptr, 151, 132, 20, 16, ICON, 0, nullptr, DISK_ICON_ID},
    {ControlClass::Static, 100, nullptr, 151, 104, 20, 16, ICON, 0, nullptr, APP_ICON_ID},
};

constexpr DialogTemplate TEMPLATE{static_cast<USHORT>(BROWSER_DIALOG_ID), ITEMS};

}  // namespace

const DialogTemplate& browser_template() { return TEMPLATE; }

}  // namespace korvi

// The window-services core's data, as plain structs that both backends read.
//
// The core (window_core.h) owns every Dialog and changes it only through the
// platform calls and the core's user-input entry points; a backend reads it to
// present the screen and never changes it directly.
//
// Geometry: pixels, origin at the lower left, y growing upwards. A dialog's
// frame is in screen pixels, a control's rect in its dialog's window pixels.
// One terminal cell is CELL_WIDTH by CELL_HEIGHT pixels; a dialog unit of a
// template is DIALOG_UNIT_X by DIALOG_UNIT_Y pixels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/os2def.h"
#include "platform/api/resources.h"

struct FILEDLG;

namespace korvi::platform {

inline constexpr LONG CELL_WIDTH = 8;
inline constexpr LONG CELL_HEIGHT = 16;
inline constexpr LONG DIALOG_UNIT_X = 2;
inline constexpr LONG DIALOG_UNIT_Y = 2;

// Frame metrics that both backends report.
inline constexpr LONG SIZE_BORDER = 4;
inline constexpr LONG TITLE_BAR_HEIGHT = 20;

// The headless screen.
inline constexpr LONG HEADLESS_SCREEN_WIDTH = 1024;
inline constexpr LONG HEADLESS_SCREEN_HEIGHT = 768;

// An entry field's text limit until EM_SETTEXTLIMIT changes it, as on the platform.
inline constexpr std::size_t DEFAULT_TEXT_LIMIT = 32;

inline constexpr std::size_t NO_INDEX = static_cast<std::size_t>(-1);

struct Rect {
  LONG x = 0;
  LONG y = 0;
  LONG cx = 0;
  LONG cy = 0;
};

struct Size {
  LONG cx = 0;
  LONG cy = 0;
};

// One drawing call issued on a dialog since its last WM_PAINT, in order.
enum class DrawKind { Box, Line, Border };

struct DrawOp {
  DrawKind kind = DrawKind::Box;
  // Box: the two corners; Line: from (x1, y1) to (x2, y2); Border: the rectangle.
  LONG x1 = 0;
  LONG y1 = 0;
  LONG x2 = 0;
  LONG y2 = 0;
  LONG colour = 0;      // Box, Line: the colour; Border: the foreground (CLR_*, SYSCLR_*)
  LONG background = 0;  // Border only
  LONG cx = 0;          // Border only: thickness of the vertical sides
  LONG cy = 0;          // Border only: thickness of the horizontal sides
  bool fill = false;    // Box only: DRO_FILL (true) or DRO_OUTLINE (false)
  ULONG flags = 0;      // Border only: DB_* flags
};

struct Control {
  ControlClass controlClass = ControlClass::Static;
  USHORT id = 0;
  HWND hwnd = NULLHANDLE;
  Rect rect;  // window pixels
  std::string text;
  ULONG style = 0;  // WS_*, and the class's own styles
  bool visible = true;
  bool enabled = true;
  // Entry field: the limit in characters, the caret and the first shown
  // character (both character indexes into text).
  std::size_t textLimit = DEFAULT_TEXT_LIMIT;
  std::size_t caret = 0;
  std::size_t scroll = 0;
  // List box and combination box: the lines, the first shown one and the
  // selected one (NO_INDEX when none).
  std::vector<std::string> items;
  std::size_t topIndex = 0;
  std::size_t selection = NO_INDEX;
  // SS_ICON: the icon resource id; SS_SYSICON: the system pointer id.
  USHORT resource = 0;
  // SS_ICON: the icon of `resource`, looked up when the control is made (null
  // when the program registered none), so that a screen draws it as it is.
  const IconResource* iconImage = nullptr;
};

enum class DialogKind {
  Template,    // WinDlgBox
  FileDialog,  // WinFileDlg: a template run with the standard file-dialog behaviour
  MessageBox,  // WinMessageBox: one static (the text) and its buttons
};

struct Timer {
  HWND hwnd = NULLHANDLE;
  ULONG id = 0;
  ULONG periodMs = 0;
};

struct Dialog {
  DialogKind kind = DialogKind::Template;
  USHORT templateId = 0;  // 0 for a message box
  HWND hwnd = NULLHANDLE;
  HWND owner = NULLHANDLE;
  PFNWP proc = nullptr;  // null for a message box
  Rect frame;            // screen pixels
  std::string caption;
  ULONG style = 0;       // the frame's WS_*/FS_* style
  ULONG frameFlags = 0;  // FCF_*
  // The system menu's items (SC_*), in order; empty without FCF_SYSMENU.
  std::vector<USHORT> systemMenu;
  HWND systemMenuWindow = NULLHANDLE;     // FID_SYSMENU
  HWND systemSubmenuWindow = NULLHANDLE;  // the SC_SYSMENU item's submenu
  bool minimized = false;
  HPOINTER icon = NULLHANDLE;               // set by WM_SETICON
  const IconResource* iconImage = nullptr;  // the icon of that pointer, null when none
  std::vector<Control> controls;            // template order, which is the tab order
  std::size_t focus = NO_INDEX;             // index into controls
  USHORT defaultButton = 0;                 // id of the BS_DEFAULT button, 0 when none
  // Drawing since the last WM_PAINT, for the terminal to rasterise.
  std::vector<DrawOp> drawing;
  // A message box's style (MB_*); a message box's result is a button id.
  ULONG messageStyle = 0;
  // The file dialog's record and its current directory (platform path ending in "\").
  FILEDLG* fileDialog = nullptr;
  std::string currentDirectory;
  // The modal loop's end: set by WinDismissDlg.
  bool dismissed = false;
  ULONG result = 0;
  // The procedure's own record (WinSetWindowPtr at QWL_USER).
  void* userPointer = nullptr;
};

// Everything open on the screen: the modal stack, bottom first (the last
// dialog is the one that waits for input), and the running timers in the
// order they were started.
struct Desktop {
  std::vector<Dialog*> stack;
  std::vector<Timer> timers;
  Size screen;
};

}  // namespace korvi::platform

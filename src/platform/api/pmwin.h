// Window services of the emulated desktop platform: anchor block and message
// queue, modal dialogs from templates, controls and their messages, timers,
// pointers, message boxes, window positions and system values.
//
// The stand-in runs every dialog on the calling thread; the backend (headless
// or terminal) supplies the user's input. Handles are small numbers that the
// window-services core hands out; 0 is no window.
#pragma once

#include "platform/api/os2def.h"

// ---- Windows --------------------------------------------------------------

inline constexpr HWND HWND_DESKTOP = 1;
inline constexpr HWND HWND_OBJECT = 2;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Window styles (high half), shared by every class.
inline constexpr ULONG WS_VISIBLE = 0x80000000;
inline constexpr ULONG WS_DISABLED = 0x40000000;
inline constexpr ULONG WS_CLIPSIBLINGS = 0x10000000;
inline constexpr ULONG WS_SAVEBITS = 0x04000000;
inline constexpr ULONG WS_TABSTOP = 0x00020000;
inline constexpr ULONG WS_GROUP = 0x00010000;

// Frame styles and frame-control flags.
inline constexpr ULONG FS_NOBYTEALIGN = 0x0002;
inline constexpr ULONG FS_DLGBORDER = 0x0080;
inline constexpr ULONG FCF_TITLEBAR = 0x0001;
inline constexpr ULONG FCF_SYSMENU = 0x0002;
inline constexpr ULONG FCF_SIZEBORDER = 0x0008;
inline constexpr ULONG FCF_MINBUTTON = 0x0010;
inline constexpr ULONG FCF_MAXBUTTON = 0x0020;
inline constexpr ULONG FCF_HIDEBUTTON = 0x01000000;
inline constexpr ULONG FCF_DLGBORDER = 0x0200;
inline constexpr ULONG FCF_NOBYTEALIGN = 0x1000;

// Frame controls, reached with WinWindowFromID on the dialog.
inline constexpr USHORT FID_SYSMENU = 0x8002;
inline constexpr USHORT FID_TITLEBAR = 0x8003;
inline constexpr USHORT FID_MINMAX = 0x8004;

// Static styles: the kind in the low byte, text alignment above it.
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_ICON = 0x0003;
inline constexpr ULONG SS_SYSICON = 0x0006;
inline constexpr ULONG SS_HALFTONEFRAME = 0x0008;
inline constexpr ULONG SS_KIND_MASK = 0x007F;
inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_WORDBREAK = 0x4000;

// Button, entry-field, list-box and combination-box styles.
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_HELP = 0x0100;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BS_NOPOINTERFOCUS = 0x0800;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG LS_OWNERDRAW = 0x0002;
inline constexpr ULONG LS_HORZSCROLL = 0x0008;
inline constexpr ULONG CBS_DROPDOWNLIST = 0x0004;

// ---- Messages -------------------------------------------------------------

inline constexpr ULONG WM_COMMAND = 0x0020;
inline constexpr ULONG WM_SYSCOMMAND = 0x0021;
inline constexpr ULONG WM_PAINT = 0x0023;
inline constexpr ULONG WM_TIMER = 0x0024;
inline constexpr ULONG WM_INITDLG = 0x003B;
inline constexpr ULONG WM_MINMAXFRAME = 0x0046;
inline constexpr ULONG WM_SETICON = 0x0071;

// WM_COMMAND: mp1 low 16 bits the command (control id), mp2 low 16 bits its source.
inline constexpr USHORT CMDSRC_OTHER = 0;
inline constexpr USHORT CMDSRC_PUSHBUTTON = 1;
inline constexpr USHORT CMDSRC_MENU = 2;
inline constexpr USHORT CMDSRC_ACCELERATOR = 3;

// Entry field: mp1 the new limit in characters.
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;

// List box. LM_INSERTITEM: mp1 index (LIT_END), mp2 the text; answers the index.
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;
inline constexpr ULONG LM_SETTOPINDEX = 0x016B;
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016C;
inline constexpr SHORT LIT_END = -1;

// Menus. MM_QUERYITEM: mp1 (id, search submenus), mp2 a MENUITEM to fill.
// MM_ITEMIDFROMPOSITION: mp1 the position; answers the id or MIT_ERROR.
// MM_DELETEITEM: mp1 (id, search submenus).
inline constexpr ULONG MM_DELETEITEM = 0x0181;
inline constexpr ULONG MM_QUERYITEM = 0x0182;
inline constexpr ULONG MM_ITEMIDFROMPOSITION = 0x0190;
inline constexpr USHORT MIT_ERROR = 0xFFFF;

struct MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  ULONG hItem;
};

// System-menu commands.
inline constexpr USHORT SC_SIZE = 0x8000;
inline constexpr USHORT SC_MOVE = 0x8001;
inline constexpr USHORT SC_MINIMIZE = 0x8002;
inline constexpr USHORT SC_MAXIMIZE = 0x8003;
inline constexpr USHORT SC_CLOSE = 0x8004;
inline constexpr USHORT SC_RESTORE = 0x8008;
inline constexpr USHORT SC_SYSMENU = 0x800A;
inline constexpr USHORT SC_TASKMANAGER = 0x8011;
inline constexpr USHORT SC_HIDE = 0x8012;

// ---- Dialog results and message boxes -------------------------------------

inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG DID_ERROR = 0xFFFF;

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_ERROR = 0x0040;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

// ---- Positions and system values -------------------------------------------

inline constexpr ULONG SWP_SIZE = 0x0001;
inline constexpr ULONG SWP_MOVE = 0x0002;
inline constexpr ULONG SWP_ZORDER = 0x0004;
inline constexpr ULONG SWP_SHOW = 0x0008;
inline constexpr ULONG SWP_HIDE = 0x0010;
inline constexpr ULONG SWP_ACTIVATE = 0x0080;
inline constexpr ULONG SWP_MINIMIZE = 0x0400;
inline constexpr ULONG SWP_MAXIMIZE = 0x0800;
inline constexpr ULONG SWP_RESTORE = 0x1000;

inline constexpr LONG SV_CXSIZEBORDER = 4;
inline constexpr LONG SV_CYSIZEBORDER = 5;
inline constexpr LONG SV_CXSCREEN = 20;
inline constexpr LONG SV_CYSCREEN = 21;
inline constexpr LONG SV_CYTITLEBAR = 30;

// System pointers for SS_SYSICON statics.
inline constexpr USHORT SPTR_ICONWARNING = 14;
inline constexpr USHORT SPTR_ICONERROR = 16;

// ---- Calls -----------------------------------------------------------------

HAB WinInitialize(ULONG options);
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Runs dialog template `id` modally; answers the WinDismissDlg result, or
// DID_ERROR when the dialog cannot be created or the input has run out.
ULONG WinDlgBox(HWND parent, HWND owner, PFNWP dialogProc, HMODULE module, ULONG id,
                void* createParams);
BOOL WinDismissDlg(HWND dialog, ULONG result);
MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

ULONG WinMessageBox(HWND parent, HWND owner, PCSZ text, PCSZ caption, USHORT id, ULONG style);

BOOL WinSetDlgItemText(HWND dialog, ULONG id, PCSZ text);
// Copies at most bufferSize - 1 characters and a zero; answers the length copied.
LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, PSZ buffer);
HWND WinWindowFromID(HWND parent, ULONG id);
BOOL WinShowWindow(HWND hwnd, BOOL show);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinSendDlgItemMsg(HWND dialog, ULONG id, ULONG msg, MPARAM mp1, MPARAM mp2);

ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG timerId, ULONG periodMs);

HPOINTER WinLoadPointer(HWND desktop, HMODULE module, ULONG id);
BOOL WinDestroyPointer(HPOINTER pointer);

// Window words: the stand-in keeps one pointer per dialog, at QWL_USER, for
// its procedure's own record; any other index, or a window that is not a
// dialog, keeps none.
inline constexpr LONG QWL_USER = 0;
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID pointer);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);

BOOL WinQueryWindowPos(HWND hwnd, SWP* swp);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG flags);
LONG WinQuerySysValue(HWND desktop, LONG index);

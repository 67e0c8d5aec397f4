// Presentation spaces and drawing on a window, in its pixels, origin at the
// lower left. Every drawing call reaches the transcript and the terminal.
#pragma once

#include "platform/api/os2def.h"

inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BACKGROUND = 0;
inline constexpr LONG CLR_BLUE = 1;
inline constexpr LONG CLR_RED = 2;
inline constexpr LONG CLR_PINK = 3;
inline constexpr LONG CLR_GREEN = 4;
inline constexpr LONG CLR_CYAN = 5;
inline constexpr LONG CLR_YELLOW = 6;
inline constexpr LONG CLR_NEUTRAL = 7;
inline constexpr LONG CLR_DARKGRAY = 8;
inline constexpr LONG CLR_DARKBLUE = 9;
inline constexpr LONG CLR_DARKRED = 10;
inline constexpr LONG CLR_DARKPINK = 11;
inline constexpr LONG CLR_DARKGREEN = 12;
inline constexpr LONG CLR_DARKCYAN = 13;
inline constexpr LONG CLR_BROWN = 14;
inline constexpr LONG CLR_PALEGRAY = 15;
inline constexpr LONG SYSCLR_ACTIVETITLETEXTBGND = -30;
inline constexpr LONG SYSCLR_DIALOGBACKGROUND = -34;

// GpiBox control.
inline constexpr LONG DRO_FILL = 1;
inline constexpr LONG DRO_OUTLINE = 2;
inline constexpr LONG DRO_OUTLINEFILL = 3;

// WinDrawBorder flags.
inline constexpr ULONG DB_PATCOPY = 0x0001;
inline constexpr ULONG DB_STANDARD = 0x0100;
inline constexpr ULONG DB_DEPRESSED = 0x0200;
inline constexpr ULONG DB_RAISED = 0x0400;

HPS WinBeginPaint(HWND hwnd, HPS ps, RECTL* update);
BOOL WinEndPaint(HPS ps);
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS ps);

BOOL GpiSetColor(HPS ps, LONG colour);
BOOL GpiSetCurrentPosition(HPS ps, const POINTL* point);
// Box from the current position to `corner`; answers 1 (drawn) or 0 (error).
LONG GpiBox(HPS ps, LONG control, const POINTL* corner, LONG xRound, LONG yRound);
// Line from the current position to `end`, which becomes the current position.
LONG GpiLine(HPS ps, const POINTL* end);
BOOL WinDrawBorder(HPS ps, const RECTL* rect, LONG cx, LONG cy, LONG foreground, LONG background,
                   ULONG flags);

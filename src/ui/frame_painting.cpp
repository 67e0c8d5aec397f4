#include "ui/frame_painting.h"

#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"

namespace korvi {

FrameMetrics frameMetrics;

namespace {

// The sunken panel edge is 6 pixels thick; the fill and the groove lines
// start 6 pixels in from the left corner and end 7 before the right one.
constexpr LONG PANEL_EDGE = 6;
constexpr LONG FILL_INSET_LEFT = 6;
constexpr LONG FILL_INSET_BOTTOM = 5;
constexpr LONG FILL_INSET_RIGHT = 7;
constexpr LONG FILL_INSET_TOP = 7;
// The groove sits at a seventh (white lines) and a fifth (dark lines) of the
// dialog's height.
constexpr LONG LOWER_GROOVE_DIVISOR = 7;
constexpr LONG UPPER_GROOVE_DIVISOR = 5;
constexpr LONG UPPER_GROOVE_RISE = 2;

void draw_horizontal_line(HPS ps, LONG xFrom, LONG xTo, LONG y) {
  const POINTL from{xFrom, y};
  const POINTL to{xTo, y};
  GpiSetCurrentPosition(ps, &from);
  GpiLine(ps, &to);
}

}  // namespace

SWP query_dialog_placement(HWND wizard) {
  SWP placement = {};
  WinQueryWindowPos(wizard, &placement);
  return placement;
}

void compute_frame_metrics(const SWP& placement) {
  frameMetrics.borderWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER);
  frameMetrics.borderHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
  frameMetrics.titleBarHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
  frameMetrics.panelCorner[0] = {frameMetrics.borderWidth, frameMetrics.borderHeight};
  frameMetrics.panelCorner[1] = {placement.cx - frameMetrics.borderWidth,
                                 placement.cy - frameMetrics.titleBarHeight};
}

void paint_frame(HPS ps, const SWP& placement, int first, int second, LONG panelColour) {
  const LONG width = placement.cx;
  const LONG height = placement.cy;
  const POINTL low = frameMetrics.panelCorner[first];
  const POINTL high = frameMetrics.panelCorner[second];
  const LONG border = frameMetrics.borderWidth;

  // The border width serves the horizontal sides too.
  const RECTL outer{0, 0, width, height};
  WinDrawBorder(ps, &outer, border, border, SYSCLR_ACTIVETITLETEXTBGND, SYSCLR_ACTIVETITLETEXTBGND,
                DB_STANDARD | DB_PATCOPY);

  const RECTL panel{low.x, low.y - 1, high.x, high.y};
  WinDrawBorder(ps, &panel, PANEL_EDGE, PANEL_EDGE, CLR_DARKGRAY, CLR_WHITE,
                DB_DEPRESSED | DB_PATCOPY);

  const POINTL fillFrom{low.x + FILL_INSET_LEFT, low.y + FILL_INSET_BOTTOM};
  const POINTL fillTo{high.x - FILL_INSET_RIGHT, high.y - FILL_INSET_TOP};
  GpiSetCurrentPosition(ps, &fillFrom);
  GpiSetColor(ps, panelColour);
  GpiBox(ps, DRO_FILL, &fillTo, 0, 0);

  const LONG lineFrom = low.x + FILL_INSET_LEFT;
  const LONG lineTo = high.x - FILL_INSET_RIGHT;
  const LONG lower = height / LOWER_GROOVE_DIVISOR;
  GpiSetColor(ps, CLR_WHITE);
  draw_horizontal_line(ps, lineFrom, lineTo, lower);
  draw_horizontal_line(ps, lineFrom, lineTo, lower - 1);

  const LONG upper = height / UPPER_GROOVE_DIVISOR + UPPER_GROOVE_RISE;
  GpiSetColor(ps, CLR_DARKGRAY);
  draw_horizontal_line(ps, lineFrom, lineTo, upper);
  draw_horizontal_line(ps, lineFrom, lineTo, upper - 1);
}

MRESULT paint_wizard(HWND wizard, ULONG msg, MPARAM mp1, MPARAM mp2, const FrameState& frame) {
  if (frame.minimized) return WinDefDlgProc(wizard, msg, mp1, mp2);
  // The bar is not painted here: the panel fill covers the groove and the
  // next timer tick paints the bar again.
  RECTL update{};
  const HPS ps = WinBeginPaint(wizard, NULLHANDLE, &update);
  const SWP placement = query_dialog_placement(wizard);
  paint_frame(ps, placement, 0, 1, SYSCLR_DIALOGBACKGROUND);
  WinEndPaint(ps);
  return MRFROMLONG(0);
}

MRESULT track_minimized(MPARAM mp1, FrameState& frame) {
  const auto* position = static_cast<const SWP*>(PVOIDFROMMP(mp1));
  if (position != nullptr) frame.minimized = (position->fl & SWP_MINIMIZE) != 0;
  return MRFROMLONG(0);
}

}  // namespace korvi

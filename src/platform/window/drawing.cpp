// Presentation spaces and drawing: each call is recorded on its dialog for
// the terminal and written to the transcript, in window pixels.
#include <string>

#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

constexpr LONG GPI_OK = 1;
constexpr LONG GPI_ERROR = 0;

struct Named {
  LONG value;
  const char* name;
};

// colour_name takes the first entry that matches, so a value listed twice would show under its
// earlier name. Adding an entry changes transcript lines that used to show the bare number.
constexpr Named COLOUR_NAMES[] = {
    {CLR_BLACK, "CLR_BLACK"},
    {CLR_WHITE, "CLR_WHITE"},
    {CLR_BACKGROUND, "CLR_BACKGROUND"},
    {CLR_BLUE, "CLR_BLUE"},
    {CLR_RED, "CLR_RED"},
    {CLR_PINK, "CLR_PINK"},
    {CLR_GREEN, "CLR_GREEN"},
    {CLR_CYAN, "CLR_CYAN"},
    {CLR_YELLOW, "CLR_YELLOW"},
    {CLR_NEUTRAL, "CLR_NEUTRAL"},
    {CLR_DARKGRAY, "CLR_DARKGRAY"},
    {CLR_DARKBLUE, "CLR_DARKBLUE"},
    {CLR_DARKRED, "CLR_DARKRED"},
    {CLR_DARKPINK, "CLR_DARKPINK"},
    {CLR_DARKGREEN, "CLR_DARKGREEN"},
    {CLR_DARKCYAN, "CLR_DARKCYAN"},
    {CLR_BROWN, "CLR_BROWN"},
    {CLR_PALEGRAY, "CLR_PALEGRAY"},
    {SYSCLR_ACTIVETITLETEXTBGND, "SYSCLR_ACTIVETITLETEXTBGND"},
    {SYSCLR_DIALOGBACKGROUND, "SYSCLR_DIALOGBACKGROUND"},
};

// The order of the entries is the order in which the names appear in a transcript line.
constexpr struct {
  ULONG bit;
  const char* name;
} BORDER_FLAG_NAMES[] = {
    {DB_PATCOPY, "DB_PATCOPY"},
    {DB_STANDARD, "DB_STANDARD"},
    {DB_DEPRESSED, "DB_DEPRESSED"},
    {DB_RAISED, "DB_RAISED"},
};

std::string number(long long value) { return transcript_number(value); }

// A colour by its name; a value without one as its decimal number.
std::string colour_name(LONG colour) {
  for (const Named& named : COLOUR_NAMES) {
    if (named.value == colour) return named.name;
  }
  return number(colour);
}

// Flags by name, lowest bit first, joined with "|"; unnamed bits as a decimal rest.
std::string border_flag_names(ULONG flags) {
  std::string names;
  // Keeps the bits that no entry has claimed, so that an unknown flag still shows in the
  // transcript.
  ULONG rest = flags;
  for (const auto& flag : BORDER_FLAG_NAMES) {
    if ((flags & flag.bit) == 0) continue;
    if (!names.empty()) names += '|';
    names += flag.name;
    rest &= ~flag.bit;
  }
  // Flags of 0 match no entry and come out as "0", so the field is not left empty.
  if (rest != 0 || names.empty()) {
    if (!names.empty()) names += '|';
    names += number(rest);
  }
  return names;
}

// The dialog a presentation space draws on (a control's drawing goes to its dialog).
Dialog* target_dialog(const PresentationSpace& space) {
  // A dialog's handle is tried first, then a control's; a handle that is neither gives null, which
  // record checks for.
  if (Dialog* dialog = find_dialog(space.hwnd)) return dialog;
  return find_control(space.hwnd).dialog;
}

// A figure from the current position to `to`, in the current colour.
DrawOp figure_to(const PresentationSpace& space, DrawKind kind, const POINTL& to) {
  DrawOp op;
  op.kind = kind;
  op.x1 = space.position.x;
  op.y1 = space.position.y;
  op.x2 = to.x;
  op.y2 = to.y;
  op.colour = space.colour;
  return op;
}

// Operations are kept in call order, and paint_dialog empties the list before each WM_PAINT.
// Without a dialog nothing is stored, but the desktop is still reported as changed. During a paint
// that report is held back until the painting ends.
void record(const PresentationSpace& space, const DrawOp& op) {
  if (Dialog* dialog = target_dialog(space)) dialog->drawing.push_back(op);
  desktop_changed();
}

}  // namespace

}  // namespace korvi::platform

using namespace korvi::platform;

// The space passed in is ignored and a new one is opened, so the caller must go on with the
// returned handle. For a handle that is neither a dialog nor a control the answer is NULLHANDLE
// and the update rectangle stays untouched.
HPS WinBeginPaint(HWND hwnd, HPS /*ps*/, RECTL* update) {
  HPS ps = open_presentation_space(hwnd);
  if (ps != NULLHANDLE && update != nullptr) WinQueryWindowRect(hwnd, update);
  return ps;
}

// The space's colour and position go with it; ending the same space twice answers FALSE the second
// time.
BOOL WinEndPaint(HPS ps) { return close_presentation_space(ps) ? TRUE : FALSE; }

HPS WinGetPS(HWND hwnd) { return open_presentation_space(hwnd); }

BOOL WinReleasePS(HPS ps) { return close_presentation_space(ps) ? TRUE : FALSE; }

BOOL GpiSetColor(HPS ps, LONG colour) {
  PresentationSpace* space = find_presentation_space(ps);
  if (space == nullptr) return FALSE;
  // Applies to later boxes and lines only, as each recorded operation carries its own copy of the
  // colour.
  space->colour = colour;
  return TRUE;
}

BOOL GpiSetCurrentPosition(HPS ps, const POINTL* point) {
  PresentationSpace* space = find_presentation_space(ps);
  if (space == nullptr || point == nullptr) return FALSE;
  space->position = *point;
  return TRUE;
}

// The current position stays where it was.
LONG GpiBox(HPS ps, LONG control, const POINTL* corner, LONG /*xRound*/, LONG /*yRound*/) {
  PresentationSpace* space = find_presentation_space(ps);
  // Any other control value is refused before anything is recorded or written.
  bool known = control == DRO_FILL || control == DRO_OUTLINE || control == DRO_OUTLINEFILL;
  if (space == nullptr || corner == nullptr || !known) return GPI_ERROR;
  DrawOp op = figure_to(*space, DrawKind::Box, *corner);
  // DRO_FILL and DRO_OUTLINEFILL are recorded alike, and the transcript says "fill" for both.
  op.fill = control != DRO_OUTLINE;
  record(*space, op);
  transcript_line({"box", number(op.x1), number(op.y1), number(op.x2), number(op.y2),
                   colour_name(op.colour), op.fill ? "fill" : "outline"});
  return GPI_OK;
}

LONG GpiLine(HPS ps, const POINTL* end) {
  PresentationSpace* space = find_presentation_space(ps);
  if (space == nullptr || end == nullptr) return GPI_ERROR;
  // The start point must be copied before the position moves, or the line would begin where it
  // ends. From (5, 5), lines to (50, 5) and then (50, 30) are recorded as 5,5 to 50,5 and 50,5 to
  // 50,30.
  const DrawOp op = figure_to(*space, DrawKind::Line, *end);
  space->position = *end;
  record(*space, op);
  transcript_line(
      {"line", number(op.x1), number(op.y1), number(op.x2), number(op.y2), colour_name(op.colour)});
  return GPI_OK;
}

// Place and colours come from the arguments alone; the space's own colour and current position are
// neither used nor changed. The space only tells which dialog the border belongs to.
BOOL WinDrawBorder(HPS ps, const RECTL* rect, LONG cx, LONG cy, LONG foreground, LONG background,
                   ULONG flags) {
  PresentationSpace* space = find_presentation_space(ps);
  if (space == nullptr || rect == nullptr) return FALSE;
  DrawOp op;
  op.kind = DrawKind::Border;
  op.x1 = rect->xLeft;
  op.y1 = rect->yBottom;
  op.x2 = rect->xRight;
  op.y2 = rect->yTop;
  op.cx = cx;
  op.cy = cy;
  op.colour = foreground;
  op.background = background;
  op.flags = flags;
  record(*space, op);
  transcript_line({"border", number(op.x1), number(op.y1), number(op.x2), number(op.y2), number(cx),
                   number(cy), colour_name(foreground), colour_name(background),
                   border_flag_names(flags)});
  return TRUE;
}

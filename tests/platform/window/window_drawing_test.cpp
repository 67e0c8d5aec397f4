// Drawing on a dialog: the transcript's box, line and border lines, and the
// drawing list that the terminal rasterises.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"
#include "platform/window/window_fixture.h"

namespace korvi_test {
namespace {

using ::testing::ElementsAre;

class WindowDrawingTest : public WindowTest {};

// The frame painting of the wizard, in small: a border, a sunken edge, a
// filled box and a line pair.
void paint(HWND dialog) {
  // Makes five drawing operations: two borders, one box and two lines. Setting the colour or the
  // position adds none, and the drawing list test counts on that five.
  HPS ps = WinBeginPaint(dialog, NULLHANDLE, nullptr);
  RECTL outer{0, 0, 448, 312};
  WinDrawBorder(ps, &outer, 4, 4, SYSCLR_ACTIVETITLETEXTBGND, SYSCLR_ACTIVETITLETEXTBGND,
                DB_STANDARD | DB_PATCOPY);
  RECTL edge{4, 3, 444, 292};
  WinDrawBorder(ps, &edge, 6, 6, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED | DB_PATCOPY);
  // GpiBox spans from the current position to the corner it is given, so this point is one corner
  // of the filled box.
  POINTL from{10, 9};
  GpiSetCurrentPosition(ps, &from);
  GpiSetColor(ps, SYSCLR_DIALOGBACKGROUND);
  POINTL corner{437, 285};
  GpiBox(ps, DRO_FILL, &corner, 0, 0);
  GpiSetColor(ps, CLR_WHITE);
  POINTL start{10, 44};
  GpiSetCurrentPosition(ps, &start);
  POINTL end{437, 44};
  GpiLine(ps, &end);
  // GpiLine leaves the current position at its end point, so this line starts at 437,44 without
  // another GpiSetCurrentPosition.
  POINTL down{437, 43};
  GpiLine(ps, &down);
  WinEndPaint(ps);
}

// Draws one outlined box outside WM_PAINT, through WinGetPS, and so adds exactly one operation to
// the drawing list.
void bar(HWND dialog, LONG right) {
  HPS ps = WinGetPS(dialog);
  POINTL from{10, 45};
  GpiSetCurrentPosition(ps, &from);
  GpiSetColor(ps, CLR_GREEN);
  POINTL corner{right, 62};
  GpiBox(ps, DRO_OUTLINE, &corner, 0, 0);
  WinReleasePS(ps);
}

TEST_F(WindowDrawingTest, CallsReachTheTranscriptByName) {
  start("press OK\n");
  on_paint() = paint;
  on_init() = [](HWND dialog) { bar(dialog, 52); };
  ASSERT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
            DID_OK);
  // Lines stand in call order, and the bar comes first because WM_INITDLG precedes the first
  // paint. Flags have a fixed order of their own: DB_STANDARD | DB_PATCOPY in the call is written
  // "DB_PATCOPY|DB_STANDARD".
  EXPECT_THAT(
      lines({"box", "line", "border"}),
      ElementsAre("box 10 45 52 62 CLR_GREEN outline",
                  "border 0 0 448 312 4 4 SYSCLR_ACTIVETITLETEXTBGND SYSCLR_ACTIVETITLETEXTBGND "
                  "DB_PATCOPY|DB_STANDARD",
                  "border 4 3 444 292 6 6 CLR_DARKGRAY CLR_WHITE DB_PATCOPY|DB_DEPRESSED",
                  "box 10 9 437 285 SYSCLR_DIALOGBACKGROUND fill", "line 10 44 437 44 CLR_WHITE",
                  "line 437 44 437 43 CLR_WHITE"));
}

TEST_F(WindowDrawingTest, DrawingListStartsAgainAtEachPaint) {
  std::size_t beforePaint = 0;
  std::size_t afterTimer = 0;
  start("wait\npress Ask\npress OK\n");
  on_init() = [&](HWND dialog) {
    bar(dialog, 100);
    beforePaint = korvi::platform::find_dialog(dialog)->drawing.size();
    WinStartTimer(NULLHANDLE, dialog, 1, 500);
  };
  on_paint() = paint;
  on_command() = [&](HWND dialog, USHORT id) {
    if (id != 50) return false;
    // The paint: 5 operations; then one bar per timer tick (two actions so far).
    const auto& drawing = korvi::platform::find_dialog(dialog)->drawing;
    // The first paint drops the bar drawn at initialisation and leaves 5 operations; the tick
    // before "wait" makes 6 and the tick before "press Ask" makes 7.
    afterTimer = drawing.size();
    return true;
  };
  ASSERT_EQ(WinDlgBox(
                HWND_DESKTOP, HWND_DESKTOP,
                [](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
                  // The bar is drawn first, then the tick still goes to the recorder. The lambda
                  // captures nothing, so it converts to a plain window procedure.
                  if (msg == WM_TIMER) bar(hwnd, 200);
                  return recording_proc(hwnd, msg, mp1, mp2);
                },
                NULLHANDLE, TEST_DIALOG, nullptr),
            DID_OK);
  EXPECT_EQ(beforePaint, 1u);
  EXPECT_EQ(afterTimer, 5u + 2u);
}

TEST_F(WindowDrawingTest, BadPresentationSpaceOrControlDrawsNothing) {
  start("press OK\n");
  bool ran = false;
  on_init() = [&ran](HWND dialog) {
    // Proves that the hook ran; without it the test would pass even if none of the checks below
    // were reached.
    ran = true;
    POINTL corner{1, 1};
    EXPECT_EQ(GpiBox(12345, DRO_FILL, &corner, 0, 0), 0);
    HPS ps = WinGetPS(dialog);
    // The presentation space is valid here and only the option 99 is wrong.
    EXPECT_EQ(GpiBox(ps, 99, &corner, 0, 0), 0);
    WinReleasePS(ps);
    // The handle was good until the release just above; used afterwards it must fail like the
    // made-up 12345.
    EXPECT_EQ(GpiLine(ps, &corner), 0);
  };
  ASSERT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
            DID_OK);
  EXPECT_TRUE(ran);
  EXPECT_THAT(lines({"box", "line"}), ElementsAre());
}

}  // namespace
}  // namespace korvi_test

// Controls and their messages, the system menu, positions and system values.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/api/pmwin.h"
#include "platform/render/screen_renderer.h"
#include "platform/tui/dialog_view.h"
#include "platform/window/window_core.h"
#include "platform/window/window_fixture.h"

namespace korvi_test {
namespace {

using ::testing::ElementsAre;

class WindowControlsTest : public WindowTest {
 protected:
  // Runs dialog 900 with `init` as its initialisation, then OK; the checks
  // inside `init` count only if it ran.
  void run_with(const std::string& script, std::function<void(HWND)> init) {
    // The closing OK is added here, so a script passed in must not end the dialog itself.
    start(script + "press OK\n");
    bool ran = false;
    // The hook refers to locals of this function. That holds because WinDlgBox returns only when
    // the dialog has ended.
    on_init() = [&](HWND dialog) {
      ran = true;
      init(dialog);
    };
    ASSERT_EQ(
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
        DID_OK);
    EXPECT_TRUE(ran) << "the dialog's initialisation never ran";
  }
};

// Reads at most 299 characters, the last byte being for the terminator. The buffer starts zeroed,
// so a query that writes nothing gives an empty string.
std::string field_text(HWND dialog, ULONG id) {
  char buffer[300] = {};
  WinQueryWindowText(WinWindowFromID(dialog, id), sizeof buffer, buffer);
  return buffer;
}

TEST_F(WindowControlsTest, TypedTextKeepsItsBlanksAndMeetsTheLimit) {
  struct Case {
    const char* typed;
    ULONG limit;  // 0: the field's default
    const char* kept;
  };
  // One blank after the id separates it from the text and further blanks belong to the text, so
  // the first case keeps its leading blank. The last case types 34 characters and keeps 32, the
  // default limit.
  for (const Case& c : {Case{"type 20  C:\\A B \n", 0, " C:\\A B "},
                        Case{"type 20 abcdefgh\n", 5, "abcde"}, Case{"type 20 \n", 0, ""},
                        Case{"type 20 1234567890123456789012345678901234\n", 0,
                             "12345678901234567890123456789012"}}) {
    SCOPED_TRACE(c.typed);
    reset();
    // Optional, so that a command that never arrived differs from a field that was read and found
    // empty, as in the third case.
    std::optional<std::string> seen;
    start(std::string(c.typed) + "press Ask\npress OK\n");
    on_init() = [&](HWND dialog) {
      if (c.limit != 0)
        WinSendDlgItemMsg(dialog, 20, EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<USHORT>(c.limit)),
                          MPVOID);
    };
    on_command() = [&](HWND dialog, USHORT id) {
      if (id == 50) seen = field_text(dialog, 20);
      // True marks the Ask button as dealt with, so the dialog stays open for the OK that follows;
      // other commands are left to the usual handling.
      return id == 50;
    };
    ASSERT_EQ(
        WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
        DID_OK);
    EXPECT_EQ(seen, c.kept);
    EXPECT_THAT(lines({"text"}), ElementsAre("text 900 20 " + std::string(c.kept)));
  }
}

TEST_F(WindowControlsTest, SetAndQueryTextCutToTheBuffer) {
  run_with("", [](HWND dialog) {
    EXPECT_EQ(WinSetDlgItemText(dialog, 10, "Hello\tworld"), TRUE);
    EXPECT_EQ(WinSetDlgItemText(dialog, 999, "nobody"), FALSE);
    char small[4];
    // Four bytes hold three characters and the terminator, and the count returned leaves the
    // terminator out.
    EXPECT_EQ(WinQueryWindowText(WinWindowFromID(dialog, 10), sizeof small, small), 3);
    EXPECT_STREQ(small, "Hel");
    char caption[10];
    EXPECT_EQ(WinQueryWindowText(dialog, sizeof caption, caption), 4);
    EXPECT_STREQ(caption, "Test");
  });
  // The text set for the unknown id 999 leaves no line. The tab is a real one here, although the
  // transcript file holds it escaped.
  EXPECT_THAT(lines({"text"}), ElementsAre("text 900 10 Hello\tworld"));
}

// Previous refills the target field with a short path after a long one was
// typed: the field shows its text from the start on every screen, not the
// empty end of a view scrolled for the long one.
TEST_F(WindowControlsTest, SettingAnEntryFieldsTextPutsItsViewAndCaretAtTheStart) {
  run_with("", [](HWND dialog) {
    using namespace korvi::platform;
    const HWND field = WinWindowFromID(dialog, 20);
    const std::string typed(60, 'X');
    // 60 characters exceed the default limit of 32, so the limit is raised first.
    ASSERT_EQ(WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(100), 0), MRFROMLONG(TRUE));
    user_edit_entry(field, typed, typed.size());
    // Each screen keeps its own scroll, one for the cells and one for the pixels, so both views
    // have to be brought back.
    ViewState cells, pixels;
    ScreenLayout layout;
    render::Framebuffer screen(640, 480);
    const tui::CellMetrics metrics;
    // 80 by 30 cells of 8 by 16 pixels match the 640 by 480 framebuffer.
    tui::compose_screen(desktop(), cells, metrics, 80, 30, layout);
    render::render_screen(desktop(), pixels, screen);
    // Both views have to be scrolled at this point, or the zeros checked at the end would prove
    // nothing.
    ASSERT_GT(cells.entryScroll[field], 0);
    ASSERT_GT(pixels.entryScroll[field], 0);

    WinSetDlgItemText(dialog, 20, "C:\\APPS\\TALLY");
    EXPECT_EQ(find_control(field).control->caret, 0u);
    tui::compose_screen(desktop(), cells, metrics, 80, 30, layout);
    render::render_screen(desktop(), pixels, screen);
    EXPECT_EQ(cells.entryScroll[field], 0);
    EXPECT_EQ(pixels.entryScroll[field], 0);
  });
}

TEST_F(WindowControlsTest, ListBoxCountAndTopIndex) {
  run_with("", [](HWND dialog) {
    for (const char* line : {"one", "two", "three"}) {
      WinSendDlgItemMsg(dialog, 30, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                        MPFROMP(line));
    }
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, 30, LM_QUERYITEMCOUNT, MPVOID, MPVOID)), 3u);
    WinSendDlgItemMsg(dialog, 30, LM_SETTOPINDEX, MPFROMSHORT(3), MPVOID);
    // One past the last line: the list shows its last line at the top.
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, 30, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 2u);
    WinSendDlgItemMsg(dialog, 30, LM_SETTOPINDEX, MPFROMSHORT(0), MPVOID);
    EXPECT_EQ(LONGFROMMR(WinSendDlgItemMsg(dialog, 30, LM_QUERYTOPINDEX, MPVOID, MPVOID)), 0u);
  });
  // The transcript keeps the index the program asked for, 3, although the list itself answers 2.
  EXPECT_THAT(lines({"list", "top"}),
              ElementsAre("list 900 30 one", "list 900 30 two", "list 900 30 three", "top 900 30 3",
                          "top 900 30 0"));
}

TEST_F(WindowControlsTest, ShowAndEnableAreWrittenWhenTheyChange) {
  run_with("", [](HWND dialog) {
    HWND field = WinWindowFromID(dialog, 20);
    WinShowWindow(field, FALSE);
    WinShowWindow(field, FALSE);
    WinShowWindow(field, TRUE);
    WinEnableWindow(WinWindowFromID(dialog, 41), TRUE);
    WinEnableWindow(WinWindowFromID(dialog, 2), TRUE);
  });
  // The second hide changes nothing and writes nothing, and neither does enabling button 2, which
  // is enabled from the start. Control 41 starts disabled, so its change is written.
  EXPECT_THAT(lines({"show", "enable"}),
              ElementsAre("show 900 20 0", "show 900 20 1", "enable 900 41 1"));
}

// The system menu's items by position; a deleted item's successor moves up
// into its place, which the wizard's trimming relies on (its own test is
// with the wizard's painting).
TEST_F(WindowControlsTest, SystemMenuHoldsTheUsualItemsAndClosesUpADeletedOne) {
  // Filled inside the dialog and compared after it. If the submenu is not found, the assertion
  // leaves only the lambda, and the empty lists then fail the comparisons below.
  std::vector<USHORT> before;
  std::vector<USHORT> afterDelete;
  run_with("", [&](HWND dialog) {
    HWND menu = WinWindowFromID(dialog, FID_SYSMENU);
    MENUITEM item{};
    ASSERT_EQ(
        LONGFROMMR(WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item))),
        TRUE);
    // The menu bar's one queried item, SC_SYSMENU, leads to the submenu that holds the actual
    // entries; those are read and deleted there.
    HWND submenu = item.hwndSubMenu;
    auto ids = [&] {
      std::vector<USHORT> found;
      // Asks for position after position until MIT_ERROR, so the list has no gaps and its length
      // need not be known.
      for (USHORT p = 0;; ++p) {
        USHORT id =
            SHORT1FROMMR(WinSendMsg(submenu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(p), MPVOID));
        if (id == MIT_ERROR) return found;
        found.push_back(id);
      }
    };
    before = ids();
    // Items are deleted by id, so the shift after the first deletion does not disturb the second.
    // SC_SIZE leaves position 2 and SC_MINIMIZE moves there from 3.
    WinSendMsg(submenu, MM_DELETEITEM, MPFROM2SHORT(SC_SIZE, FALSE), MPVOID);
    WinSendMsg(submenu, MM_DELETEITEM, MPFROM2SHORT(SC_TASKMANAGER, FALSE), MPVOID);
    afterDelete = ids();
  });
  EXPECT_THAT(before, ElementsAre(SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_HIDE,
                                  SC_CLOSE, SC_TASKMANAGER));
  EXPECT_THAT(afterDelete,
              ElementsAre(SC_RESTORE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_HIDE, SC_CLOSE));
}

TEST_F(WindowControlsTest, PositionsSizesAndSystemValues) {
  run_with("", [](HWND dialog) {
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), 1024);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN), 768);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CXSIZEBORDER), 4);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER), 4);
    EXPECT_EQ(WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR), 20);
    // Template units are 2 by 2 pixels: 10, 10, 200, 100.
    SWP swp{};
    ASSERT_EQ(WinQueryWindowPos(dialog, &swp), TRUE);
    EXPECT_EQ(swp.x, 20);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(swp.cx, 400);
    EXPECT_EQ(swp.cy, 200);
    RECTL rect{};
    ASSERT_EQ(WinQueryWindowRect(dialog, &rect), TRUE);
    // The rectangle is relative to the window itself, so its right and top are the width and the
    // height, not places on the screen.
    EXPECT_EQ(rect.xRight, 400);
    EXPECT_EQ(rect.yTop, 200);
    // Without SWP_SIZE the two zeros are ignored and the width stays 400. The negative y is kept
    // as given, 16 pixels below the screen's bottom edge.
    ASSERT_EQ(WinSetWindowPos(dialog, HWND_TOP, 312, -16, 0, 0, SWP_MOVE | SWP_ACTIVATE), TRUE);
    WinQueryWindowPos(dialog, &swp);
    EXPECT_EQ(swp.x, 312);
    EXPECT_EQ(swp.y, -16);
    EXPECT_EQ(swp.cx, 400);
  });
}

TEST_F(WindowControlsTest, PointersFromRegisteredIconsSetTheDialogIcon) {
  static const IconResource icon{321, {}, {}};
  register_icon(icon);
  run_with("", [](HWND dialog) {
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 999), NULLHANDLE);
    HPOINTER pointer = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, 321);
    ASSERT_NE(pointer, NULLHANDLE);
    // The pointer is destroyed only after the dialog has taken it as its icon. A second destroy
    // fails, since the handle is gone by then.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(dialog, WM_SETICON, MPFROMLONG(pointer), MPVOID)), TRUE);
    EXPECT_EQ(WinDestroyPointer(pointer), TRUE);
    EXPECT_EQ(WinDestroyPointer(pointer), FALSE);
  });
}

}  // namespace
}  // namespace korvi_test

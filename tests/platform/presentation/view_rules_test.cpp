// The rules both screens (cells and pixels) share: a button's label, how far
// lists, menus and entry fields scroll, an icon's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/presentation/control_text.h"
#include "platform/presentation/icon_pixels.h"
#include "platform/backend/line_breaking.h"
#include "platform/presentation/paint_order.h"
#include "platform/presentation/scroll_position.h"

namespace {

using namespace korvi::platform;

struct LabelCase {
  const char* raw;
  const char* text;
  std::size_t mnemonic;
};

TEST(ViewRules, ButtonLabelDropsTheMarkAndFindsTheMnemonic) {
  const LabelCase cases[] = {
      {"~Next>>", "Next>>", 0},
      {"<<~Previous", "<<Previous", 2},
      {"Help", "Help", std::string::npos},
      {"a~", "a~", std::string::npos},  // nothing behind the mark: it stays
      {"~a~b", "ab", 0},                // the first mark counts
      {"", "", std::string::npos},
  };
  for (const LabelCase& c : cases) {
    const ButtonLabel label = button_label(c.raw);
    EXPECT_EQ(label.text, c.text) << c.raw;
    EXPECT_EQ(label.mnemonic, c.mnemonic) << c.raw;
  }
}

TEST(ViewRules, MinimizedDialogsLineUpInStackOrderAndOnlyTheTopWaits) {
  Dialog bottom, middle, top;
  bottom.minimized = true;
  top.minimized = true;
  Desktop desktop;
  desktop.stack = {&bottom, &middle, &top};
  const std::vector<StackedDialog> dialogs = stacked_dialogs(desktop);
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0].dialog, &bottom);
  EXPECT_EQ(dialogs[0].minimizedSlot, 0);
  EXPECT_EQ(dialogs[1].minimizedSlot, std::nullopt);
  EXPECT_EQ(dialogs[2].minimizedSlot, 1);
  EXPECT_FALSE(dialogs[0].waiting || dialogs[1].waiting);
  EXPECT_TRUE(dialogs[2].waiting);
}

TEST(ViewRules, MenuLinesAreTheDropDownsItems) {
  Dialog dialog;
  Control combo;
  combo.controlClass = ControlClass::ComboBox;
  combo.hwnd = 7;
  combo.items = {"C:", "X:"};
  dialog.controls = {Control{}, combo};
  const std::vector<MenuLine> drives = {{"C:"}, {"X:"}};
  EXPECT_EQ(menu_lines(dialog, {PopupKind::DropDown, 7, 0, {}}), drives);
  EXPECT_TRUE(menu_lines(dialog, {PopupKind::DropDown, 8, 0, {}}).empty());
}

// A system menu holds what the program left in it, each command with its
// mnemonic; what the frame's controls and the dialog's state do not allow is
// greyed: a dialog border has no Size or Maximize, a dialog owned by another
// no Minimize (it would leave its owner blocked), Restore only when minimized.
TEST(ViewRules, SystemMenuGreysWhatTheFrameDoesNotAllow) {
  const std::vector<USHORT> full = {SC_RESTORE,  SC_MOVE, SC_SIZE,  SC_MINIMIZE,
                                    SC_MAXIMIZE, SC_HIDE, SC_CLOSE, SC_TASKMANAGER};
  // Which of the full menu's lines can be chosen, in its order.
  struct Case {
    const char* what;
    ULONG frameFlags;
    HWND owner;
    bool minimized;
    std::vector<bool> enabled;
  };
  const Case cases[] = {
      {"a dialog border, owned (the browser)",
       FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER,
       2,
       false,
       {false, true, false, false, false, false, true, true}},
      {"a minimize button, owned by the desktop (the wizard)",
       FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON,
       HWND_DESKTOP,
       false,
       {false, true, false, true, false, false, true, true}},
      {"the same, minimized",
       FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON,
       HWND_DESKTOP,
       true,
       {true, true, false, false, false, false, true, true}},
      {"a minimize button, owned by a dialog",
       FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON,
       2,
       false,
       {false, true, false, false, false, false, true, true}},
      {"a sizing border and every button",
       FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON | FCF_HIDEBUTTON,
       HWND_DESKTOP,
       false,
       {false, true, true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dialog dialog;
    dialog.frameFlags = c.frameFlags;
    dialog.owner = c.owner;
    dialog.minimized = c.minimized;
    const std::vector<MenuLine> lines = menu_lines(dialog, {PopupKind::SystemMenu, 1, 0, full});
    ASSERT_EQ(lines.size(), full.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].enabled, c.enabled[i]) << i;
  }
  // The words and their mnemonics: R, M, S, n, x, H, C, W.
  std::string words, letters;
  for (const MenuLine& line : menu_lines(Dialog{}, {PopupKind::SystemMenu, 1, 0, full})) {
    words += line.text + ",";
    ASSERT_LT(line.mnemonic, line.text.size());
    letters += line.text[line.mnemonic];
  }
  EXPECT_EQ(words, "Restore,Move,Size,Minimize,Maximize,Hide,Close,Window list,");
  EXPECT_EQ(letters, "RMSnxHCW");
}

struct BreakCase {
  const char* text;
  std::size_t width;  // characters that fit a line
  bool wordBreak;
  std::vector<std::string> lines;
};

TEST(ViewRules, LinesBreakAtLineFeedsAndWrapAtTheLastBlankThatFits) {
  const BreakCase cases[] = {
      {"one two three", 7, true, {"one two", "three"}},
      {"one   two", 5, true, {"one", "two"}},           // the blanks between go
      {"abcdefghij", 4, true, {"abcd", "efgh", "ij"}},  // a long word is cut
      {" abcdef", 4, true, {" abc", "def"}},            // an indent stays, and is no break
      {"a\n\nb", 4, true, {"a", "", "b"}},
      {"ab cd", 0, true, {"a", "b", "c", "d"}},  // nothing fits: one character a line
      {"too long\nfor one", 3, false, {"too long", "for one"}},
  };
  for (const BreakCase& c : cases) {
    const auto fits = [&](std::string_view rest) { return std::min(rest.size(), c.width); };
    EXPECT_EQ(break_lines(std::string_view(c.text), c.wordBreak, fits), c.lines) << c.text;
  }
}

TEST(ViewRules, ListTopStaysWhereTheLastLineFillsTheBottom) {
  EXPECT_EQ(clamp_top_line(7, 10, 4), 6u);
  EXPECT_EQ(clamp_top_line(3, 10, 4), 3u);
  EXPECT_EQ(clamp_top_line(5, 3, 4), 0u);    // fewer lines than rows
  EXPECT_EQ(clamp_top_line(20, 10, 0), 9u);  // no room still shows one line
  EXPECT_EQ(last_top_line(10, 4), 6u);
  EXPECT_EQ(last_top_line(3, 4), 0u);
}

TEST(ViewRules, ProgramTopWinsOnlyWhenItChanged) {
  std::size_t seen = 0, top = 5;  // the user scrolled to 5
  follow_program_top(0, seen, top);
  EXPECT_EQ(top, 5u);
  follow_program_top(2, seen, top);
  EXPECT_EQ(top, 2u);
  EXPECT_EQ(seen, 2u);
  top = 7;  // the user scrolls again; the program's top has not moved since
  follow_program_top(2, seen, top);
  EXPECT_EQ(top, 7u);
}

TEST(ViewRules, MenuScrollsOnlyPastItsLastRow) {
  EXPECT_EQ(menu_rows(8, 3), 3);
  EXPECT_EQ(menu_rows(2, 3), 2);
  EXPECT_EQ(menu_rows(8, -2), 1);  // no room below: still the selected line
  EXPECT_EQ(menu_rows(0, 3), 0);
  EXPECT_EQ(first_shown_line(0, 4), 0u);
  EXPECT_EQ(first_shown_line(3, 4), 0u);
  EXPECT_EQ(first_shown_line(4, 4), 1u);
  EXPECT_EQ(first_shown_line(9, 4), 6u);
}

TEST(ViewRules, TextScrollsNoFurtherThanKeepsThePositionInView) {
  EXPECT_EQ(keep_in_view(0, 3, 10), 0);   // in view: stays
  EXPECT_EQ(keep_in_view(0, 12, 10), 3);  // past the right end: the last unit
  EXPECT_EQ(keep_in_view(8, 5, 10), 5);   // left of the first shown unit
  EXPECT_EQ(keep_in_view(2, 7, 1), 7);    // room for the position alone
  EXPECT_EQ(keep_in_view<std::size_t>(4, 20, 10), 11u);
}

TEST(ViewRules, IconPixelsReadTheMaskAndBothNibbles) {
  IconResource icon{};
  std::memset(icon.mask, 0, sizeof icon.mask);
  icon.colour[0] = 0x4C;              // pixels (0,0) and (1,0)
  icon.mask[4] = 0x80;                // pixel (0,1) lets the background through
  icon.colour[ICON_SIZE / 2] = 0x70;  // pixel (0,1) under the mask, (1,1) black
  EXPECT_EQ(icon_pixel(icon, 0, 0), 4);
  EXPECT_EQ(icon_pixel(icon, 1, 0), 12);
  EXPECT_EQ(icon_pixel(icon, 0, 1), std::nullopt);
  EXPECT_EQ(icon_pixel(icon, 1, 1), 0);
}

}  // namespace

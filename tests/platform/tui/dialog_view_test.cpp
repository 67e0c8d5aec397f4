// A dialog composed on the terminal's cells from the window services' model:
// where it stands, its frame, and what each control shows.
#include <gtest/gtest.h>

#include <string>

#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "platform/api/resources.h"
#include "platform/entry/test_reset.h"
#include "platform/window/window_core.h"
#include "platform/tui/dialog_view.h"
#include "platform/tui/terminal_colours.h"

namespace korvi::platform::tui {
namespace {

// A 320 by 160 pixel dialog (40 by 10 cells) with a title bar, centred on an
// 80 by 24 terminal (640 by 384 pixels).
Dialog small_dialog() {
  Dialog dialog;
  // The popup test names its owner by this handle.
  dialog.hwnd = 10;
  // Left, bottom, width and height, with y counted up from the bottom of the screen: (640 - 320) /
  // 2 = 160 and (384 - 160) / 2 = 112 put it in the middle.
  dialog.frame = {160, 112, 320, 160};
  dialog.caption = "Setup";
  dialog.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  dialog.systemMenu = {SC_RESTORE, SC_MOVE, SC_CLOSE, SC_TASKMANAGER};
  return dialog;
}

// Builds one control whose rectangle is in pixels from the dialog's lower left corner. The handle
// is 100 + id, so controls with different ids stay apart from each other and from the dialog's own
// handle 10; the view remembers an entry field's scroll by its handle.
Control control(ControlClass kind, USHORT id, Rect rect, std::string text,
                ULONG style = WS_VISIBLE) {
  Control c;
  c.controlClass = kind;
  c.id = id;
  c.hwnd = static_cast<HWND>(100 + id);
  c.rect = rect;
  c.text = std::move(text);
  c.style = style;
  return c;
}

// Writes one to three bytes for each character, which covers code points up to U+FFFF and so the
// line drawing used here: U+2500 becomes E2 94 80.
std::string utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The rows come back as UTF-8 bytes, so an offset into one equals a column only while the cells to
// its left are ASCII. The tests that cut a row at a column rely on blank cells before it.
struct Composed {
  CellCanvas screen{0, 0, Cell{}};
  ScreenLayout layout;
  std::string row(int r) const { return utf8(screen.row_text(r)); }
};

// Composes one dialog alone on a desktop. The desktop holds a pointer to the local copy, which has
// to live until compose_screen returns. The view is the caller's, so its scroll positions carry
// over from one call to the next, as the entry field test needs.
Composed compose(const Dialog& dialog, ViewState& view, int columns = 80, int rows = 24) {
  Desktop desktop;
  Dialog copy = dialog;
  desktop.stack.push_back(&copy);
  Composed result;
  result.screen = compose_screen(desktop, view, CellMetrics{}, columns, rows, result.layout);
  return result;
}

// A resize keeps a dialog the program centred centred, also one that was
// larger than the terminal it started on; one the program put elsewhere
// stays there, inside the terminal.
TEST(DialogView, AResizeKeepsACentredDialogCentred) {
  struct Case {
    const char* name;
    Size started;  // the screen the program was told, pixels
    Rect frame;
    int columns, rows;
    int column, row;  // where the dialog's cells stand then
  };
  // On 100 by 40 cells the 40 by 10 dialog goes to (100 - 40) / 2 = 30 and (40 - 10) / 2 = 15. The
  // fourth frame is taller than its first screen and has its top at that screen's top, -128 + 320
  // = 192, not its middle at -64, yet it counts as centred. The last keeps its distance from the
  // bottom: its top is at 112 + 160 = 272, and (640 - 272) / 16 gives row 23.
  const Case cases[] = {
      {"no resize: at its place", {640, 384}, {160, 112, 320, 160}, 80, 24, 20, 7},
      {"larger: centred again", {640, 384}, {160, 112, 320, 160}, 100, 40, 30, 15},
      {"smaller: centred again", {640, 384}, {160, 112, 320, 160}, 60, 20, 10, 5},
      {"started too small: centred once it fits", {320, 192}, {0, -128, 320, 320}, 100, 40, 30, 10},
      {"put at the left: stays there", {640, 384}, {0, 112, 320, 160}, 100, 40, 0, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog = small_dialog();
    dialog.frame = c.frame;
    Desktop desktop;
    desktop.stack.push_back(&dialog);
    // The screen size the program started with is what tells a centred frame from one placed
    // elsewhere, so it stays at the old size while the columns and rows are the new ones.
    desktop.screen = c.started;
    ViewState view;
    ScreenLayout layout;
    compose_screen(desktop, view, CellMetrics{}, c.columns, c.rows, layout);
    ASSERT_EQ(layout.dialogs.size(), 1u);
    EXPECT_EQ(layout.dialogs[0].rect.x, c.column);
    EXPECT_EQ(layout.dialogs[0].rect.y, c.row);
  }
}

TEST(DialogView, FrameAtItsPlaceWithCaptionMarkerAndMinimizeButton) {
  ViewState view;
  const Composed c = compose(small_dialog(), view);
  // The top of the frame: y 272 in a 384-pixel screen is row 7; x 160 is column 20.
  ASSERT_EQ(c.layout.dialogs.size(), 1u);
  EXPECT_EQ(c.layout.dialogs[0].rect.x, 20);
  EXPECT_EQ(c.layout.dialogs[0].rect.y, 7);
  const std::string title = c.row(7).substr(20);
  // A find from the end limited to position 0 is a test for the prefix: the marker has to start
  // exactly at the frame's left column.
  EXPECT_EQ(title.rfind("[≡]", 0), 0u) << title;
  EXPECT_NE(title.find("Setup"), std::string::npos);
  EXPECT_NE(c.row(7).find("[_]"), std::string::npos);
  ASSERT_TRUE(c.layout.dialogs[0].systemMenuButton.has_value());
  EXPECT_EQ(c.layout.dialogs[0].systemMenuButton->x, 20);
}

TEST(DialogView, PushButtonsShowMnemonicDefaultAndFocus) {
  Dialog dialog = small_dialog();
  dialog.controls.push_back(
      control(ControlClass::PushButton, 1, {8, 8, 96, 28}, "~Next>>", WS_VISIBLE | WS_TABSTOP));
  dialog.controls.push_back(
      control(ControlClass::PushButton, 2, {112, 8, 96, 28}, "~Cancel", WS_VISIBLE | WS_TABSTOP));
  // The default button is given by its id and the focus by its index in the controls, so the
  // default is Cancel while the focus is on Next.
  dialog.defaultButton = 2;
  dialog.focus = 0;
  ViewState view;
  const Composed c = compose(dialog, view);
  const auto& places = c.layout.dialogs[0].controls;
  ASSERT_EQ(places.size(), 2u);
  // The places are looked up by their index, so the test does not depend on the order in which the
  // layout lists them.
  const ScreenRect next = places[0].index == 0 ? places[0].rect : places[1].rect;
  const std::string row = c.row(next.y);
  // 96 pixels are 12 cells: a marker, two blanks, six letters, two blanks, a marker. The focus
  // changes the brackets into arrows.
  EXPECT_NE(row.find("►  Next>>  ◄"), std::string::npos) << row;
  EXPECT_NE(row.find("[  Cancel  ]"), std::string::npos) << row;
  // The tilde takes no cell, so the N stands right behind the marker and the two blanks.
  const Cell mnemonic = c.screen.at(next.x + 3, next.y);
  EXPECT_EQ(mnemonic.glyph, U'N');
  EXPECT_TRUE(mnemonic.attributes & ATTR_UNDERLINE);
  const ScreenRect cancel = places[0].index == 1 ? places[0].rect : places[1].rect;
  EXPECT_TRUE(c.screen.at(cancel.x + 5, cancel.y).attributes & ATTR_BOLD) << "the default button";
}

TEST(DialogView, StaticTextsAlignAndWrap) {
  Dialog dialog = small_dialog();
  dialog.controls.push_back(control(ControlClass::Static, 3, {0, 112, 320, 16}, "Centred",
                                    WS_VISIBLE | SS_TEXT | DT_CENTER));
  dialog.controls.push_back(
      control(ControlClass::Static, 4, {0, 96, 320, 16}, "Right", WS_VISIBLE | SS_TEXT | DT_RIGHT));
  dialog.controls.push_back(control(ControlClass::Static, 5, {8, 40, 96, 48},
                                    "Path \n[C:\\A\\] \ndoesn't exist ! Create it ?",
                                    WS_VISIBLE | SS_TEXT | DT_WORDBREAK));
  ViewState view;
  const Composed c = compose(dialog, view);
  const int top = c.layout.dialogs[0].rect.y;
  // The 40 cells leave 33 free beside 7 letters; the odd one goes to the right, 16 before and 17
  // after. The text's top is at 112 + 16 = 128 of 160 pixels, 32 below the frame's top, hence two
  // rows down.
  EXPECT_EQ(c.row(top + 2).substr(20, 40), std::string(16, ' ') + "Centred" + std::string(17, ' '));
  EXPECT_EQ(c.row(top + 3).substr(20 + 35, 5), "Right");
  // Line feeds break lines; the rest wraps at blanks within 12 cells.
  EXPECT_EQ(c.row(top + 4).substr(21, 12), "Path        ");
  EXPECT_EQ(c.row(top + 5).substr(21, 12), "[C:\\A\\]     ");
  // "doesn't exist" has 13 characters, one more than the 12 cells, so "exist" moves on to a line
  // below the three rows of this control.
  EXPECT_EQ(c.row(top + 6).substr(21, 12), "doesn't     ");
}

TEST(DialogView, StaticLinesBreakAtLineFeedsAndBlanks) {
  // "one two" fills the 7 cells exactly, and the blank at the break belongs to neither line. A
  // word longer than the width is cut into pieces, an empty line between two line feeds is kept,
  // and without wrapping the rest of the text is dropped.
  EXPECT_EQ(static_lines(U"one two three", 7, true),
            (std::vector<std::u32string>{U"one two", U"three"}));
  EXPECT_EQ(static_lines(U"abcdefghij", 4, true),
            (std::vector<std::u32string>{U"abcd", U"efgh", U"ij"}));
  EXPECT_EQ(static_lines(U"a\n\nb", 4, true), (std::vector<std::u32string>{U"a", U"", U"b"}));
  EXPECT_EQ(static_lines(U"too long for one", 5, false), (std::vector<std::u32string>{U"too l"}));
}

TEST(DialogView, EntryFieldScrollsToKeepTheCaretInView) {
  Dialog dialog = small_dialog();
  Control field = control(ControlClass::EntryField, 7, {8, 64, 80, 16}, "C:\\A\\VERY\\LONG\\PATH",
                          WS_VISIBLE | WS_TABSTOP);
  // The caret is an index into the text and may stand behind the last character, here at 19. With
  // 10 cells the view has to start at character 10, so that the caret falls on the last cell, 19 -
  // 10 = 9.
  field.caret = field.text.size();
  dialog.controls.push_back(field);
  dialog.focus = 0;
  ViewState view;
  Composed c = compose(dialog, view);
  const ScreenRect rect = c.layout.dialogs[0].controls[0].rect;
  ASSERT_EQ(rect.width, 10);
  // Nine characters and the caret behind them.
  EXPECT_EQ(c.row(rect.y).substr(static_cast<std::size_t>(rect.x), 10), "LONG\\PATH ");
  ASSERT_TRUE(c.layout.caret.has_value());
  EXPECT_EQ(c.layout.caret->x, rect.x + 9);
  // Back to the start: the view follows the caret.
  dialog.controls[0].caret = 0;
  // The same view again, still scrolled by 10: it has to move back to 0 to show a caret at the
  // start.
  c = compose(dialog, view);
  EXPECT_EQ(c.row(rect.y).substr(static_cast<std::size_t>(rect.x), 10), "C:\\A\\VERY\\");
  EXPECT_EQ(c.layout.caret->x, rect.x);
}

TEST(DialogView, ListBoxShowsItsEndAfterTheProgramScrolledPastIt) {
  Dialog dialog = small_dialog();
  Control list = control(ControlClass::ListBox, 101, {8, 16, 160, 80}, "",
                         WS_VISIBLE | WS_TABSTOP | LS_HORZSCROLL);
  for (int i = 0; i < 20; ++i) list.items.push_back("line " + std::to_string(i));
  // The last index is 19, so 20 would leave the list empty. With four lines showing, the view
  // starts at 20 - 4 = 16 instead.
  list.topIndex = 20;  // LM_SETTOPINDEX with the count, as the message list does
  dialog.controls.push_back(list);
  ViewState view;
  const Composed c = compose(dialog, view);
  const ScreenRect rect = c.layout.dialogs[0].controls[0].rect;
  ASSERT_EQ(rect.height, 5);
  // Four lines above the horizontal scroll bar: lines 16 to 19, a vertical bar beside them.
  EXPECT_EQ(c.row(rect.y).substr(static_cast<std::size_t>(rect.x), 7), "line 16");
  EXPECT_EQ(c.row(rect.y + 3).substr(static_cast<std::size_t>(rect.x), 7), "line 19");
  EXPECT_EQ(c.screen.at(rect.x + rect.width - 1, rect.y).glyph, U'▲');
  EXPECT_EQ(c.screen.at(rect.x, rect.y + 4).glyph, U'◄');
}

// Left half: red above, see-through below; right half: green above, blue below.
IconResource two_tone_icon() {
  // Has to start zeroed, because the loops only add bits to the mask and the colours.
  IconResource icon{};
  icon.id = 77;
  for (int y = 0; y < ICON_SIZE; ++y) {
    for (int x = 0; x < ICON_SIZE; ++x) {
      const int index = y * ICON_SIZE + x;
      const bool left = x < ICON_SIZE / 2, upper = y < ICON_SIZE / 2;
      // The mask has one bit a pixel, the highest bit first, and a set bit means see-through.
      // Pixel 10 is bit 0x80 >> 2 = 0x20 of byte 1.
      if (left && !upper) icon.mask[index / 8] |= static_cast<BYTE>(0x80 >> (index % 8));
      // The see-through quarter is stored as red too, so a view that ignored the mask would show
      // red where the dialog's colour is expected.
      const LONG colour = left ? CLR_RED : upper ? CLR_GREEN : CLR_BLUE;
      // Two pixels share a byte, the even one in the high four bits: pixel 10 is the high half of
      // byte 5 and pixel 11 the low half.
      icon.colour[index / 2] |= static_cast<BYTE>(index % 2 == 0 ? colour << 4 : colour);
    }
  }
  return icon;
}

TEST(DialogView, IconsAreDrawnSmallFromTheirImages) {
  // Registered icons outlive a single test, so the platform is reset before and after. The icon
  // itself is static, which keeps its address valid for the registry and the picture.
  platform_reset_for_tests();
  static const IconResource icon = two_tone_icon();
  register_icon(icon);
  Dialog dialog = small_dialog();
  Control picture = control(ControlClass::Static, 100, {160, 48, 16, 16}, "", WS_VISIBLE | SS_ICON);
  picture.resource = icon.id;
  picture.iconImage = &icon;
  dialog.controls.push_back(picture);
  ViewState view;
  const Composed c = compose(dialog, view);
  const ScreenRect rect = c.layout.dialogs[0].controls[0].rect;
  // 16 by 16 pixels are two cells side by side. Each shows two colours through the upper half
  // block: the foreground is the upper half of the icon there and the background the lower half.
  ASSERT_EQ(rect.width, 2);
  const Cell left = c.screen.at(rect.x, rect.y);
  EXPECT_EQ(left.glyph, U'▀');
  EXPECT_EQ(left.foreground, CLR_RED);
  EXPECT_EQ(left.background, DIALOG_COLOUR) << "the see-through half shows the dialog";
  const Cell right = c.screen.at(rect.x + 1, rect.y);
  EXPECT_EQ(right.glyph, U'▀');
  EXPECT_EQ(right.foreground, CLR_GREEN);
  EXPECT_EQ(right.background, CLR_BLUE);
  platform_reset_for_tests();
}

TEST(DialogView, TooSmallATerminalAsksToBeEnlarged) {
  ViewState view;
  const Composed c = compose(small_dialog(), view, 30, 8);
  EXPECT_TRUE(c.layout.tooSmall);
  std::string all;
  // The rows are joined for the search, so the test leaves open on which row each part of the
  // message stands. The size asked for is the dialog's own, 320 / 8 by 160 / 16 cells.
  for (int r = 0; r < 8; ++r) all += c.row(r) + "\n";
  EXPECT_NE(all.find("Please enlarge the terminal"), std::string::npos) << all;
  EXPECT_NE(all.find("to at least 40 x 10"), std::string::npos) << all;
}

TEST(DialogView, MinimizedDialogIsABarAtTheBottom) {
  Dialog dialog = small_dialog();
  dialog.minimized = true;
  ViewState view;
  const Composed c = compose(dialog, view);
  EXPECT_TRUE(c.layout.dialogs[0].minimized);
  // Row 23 is the last of the 24, and the bar starts in column 0 whatever the dialog's frame says.
  EXPECT_EQ(c.row(23).rfind("[Setup]", 0), 0u) << c.row(23);
}

TEST(DialogView, SystemMenuListsTheRemainingItems) {
  ViewState view;
  // 10 is the dialog's handle and 2 the position of the chosen item, counted from 0: that is
  // Close, the line checked for reverse video below.
  view.popup = Popup{PopupKind::SystemMenu, 10, 2, small_dialog().systemMenu};
  const Composed c = compose(small_dialog(), view);
  ASSERT_TRUE(c.layout.popup.has_value());
  const int top = c.layout.popup->lines.y;
  EXPECT_NE(c.row(top).find("Restore"), std::string::npos);
  EXPECT_NE(c.row(top + 1).find("Move"), std::string::npos);
  EXPECT_NE(c.row(top + 2).find("Close"), std::string::npos);
  EXPECT_NE(c.row(top + 3).find("Window list"), std::string::npos);
  EXPECT_TRUE(c.screen.at(c.layout.popup->lines.x + 1, top + 2).attributes & ATTR_REVERSE);
}

}  // namespace
}  // namespace korvi::platform::tui

// A person's clicks, drags, wheel and list keys on the waiting dialog, as
// actions for the window services, the same on every screen: each case runs
// on the terminal's cells and on the window's pixels, over the layout that
// the screen's own painter makes. Where cells and pixels truly differ (a
// minimized dialog, moving a dialog, a terminal too small) the cases say so.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/presentation/pointer_mapping.h"
#include "platform/render/screen_renderer.h"
#include "platform/tui/cell_metrics.h"
#include "platform/tui/dialog_view.h"
#include "support/keyed_dialog.h"

namespace korvi::platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace korvi_test::keyed;
using namespace std::chrono_literals;

enum class Units { Cells, Pixels };

std::string name_of(const ::testing::TestParamInfo<Units>& info) {
  return info.param == Units::Cells ? "Cells" : "Pixels";
}

// The keyed dialog laid out on a screen of 640 by 480 pixels, which the
// terminal shows in 80 by 30 cells: its buttons along the bottom, the field
// above them, the list of 30 lines (wider than the list, with a horizontal
// scroll bar) at the top left, the static right of the list.
Dialog laid_out_dialog() {
  Dialog dialog = korvi_test::keyed_dialog();
  dialog.frame = {80, 80, 480, 320};
  dialog.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  dialog.caption = "Keyed";
  const Rect rects[] = {{16, 16, 96, 16},  {128, 16, 96, 16},  {240, 16, 96, 16},
                        {16, 48, 240, 16}, {16, 96, 200, 176}, {240, 192, 200, 16}};
  for (std::size_t i = 0; i < dialog.controls.size(); ++i) dialog.controls[i].rect = rects[i];
  Control& list = dialog.controls[LIST];
  list.style |= LS_HORZSCROLL;
  for (std::size_t i = 0; i < list.items.size(); ++i)
    list.items[i] = "line " + std::to_string(i) + " of a list far wider than the list box is";
  return dialog;
}

class PointerMappingTest : public ::testing::TestWithParam<Units> {
 protected:
  PointerMappingTest() {
    desktop_.stack = {&dialog_};
    desktop_.screen = {640, 480};
    paint();
  }

  const Metrics& metrics() const {
    if (GetParam() == Units::Cells) return cells_;
    return pixels_;
  }
  void paint() {
    if (GetParam() == Units::Cells) {
      tui::compose_screen(desktop_, view_, cells_, 80, 30, layout_);
    } else {
      layout_ = render::render_screen(desktop_, view_, framebuffer_);
    }
  }
  Action map(const Key& key, Clock::time_point when) {
    const Action action = mapping_.map(key, dialog_, layout_, view_, metrics(), when);
    korvi_test::apply_user_action(dialog_, action);
    paint();
    return action;
  }
  Action key(KeyKind kind, char32_t character = 0, bool alt = false) {
    return map(Key{kind, character, alt}, Clock::now());
  }
  Action pointer(KeyKind kind, int x, int y, Clock::time_point when = Clock::now()) {
    return map(Key{kind, 0, false, x, y}, when);
  }
  // A press and a release at one place: what the release did, else the press.
  Action click(int x, int y, Clock::time_point when = Clock::now()) {
    const Action press = pointer(KeyKind::MousePress, x, y, when);
    const Action release = pointer(KeyKind::MouseRelease, x, y, when);
    return release.kind != ActionKind::None ? release : press;
  }
  Action click(const ScreenRect& rect, Clock::time_point when = Clock::now()) {
    return click(rect.x + rect.width / 2, rect.y + rect.height / 2, when);
  }
  const ScreenRect& place(std::size_t index) const {
    const ControlPlace* found = waiting_control_place(layout_, index);
    EXPECT_NE(found, nullptr);
    return found->rect;
  }
  ListParts list() const {
    return metrics().list_parts(dialog_.controls[LIST], place(LIST),
                                view_.lists.at(dialog_.controls[LIST].hwnd));
  }
  const ListScroll& scroll() { return view_.lists[dialog_.controls[LIST].hwnd]; }

  Dialog dialog_ = laid_out_dialog();
  Desktop desktop_;
  ViewState view_;
  ScreenLayout layout_;
  tui::CellMetrics cells_;
  render::PixelMetrics pixels_;
  render::Framebuffer framebuffer_{640, 480};
  PointerMapping mapping_{"test"};
};

void expect_press(const Action& action, USHORT id) {
  ASSERT_EQ(action.kind, ActionKind::Event);
  EXPECT_EQ(action.event.kind, EventKind::Press);
  EXPECT_EQ(action.event.id, id);
}

TEST_P(PointerMappingTest, ButtonsPushWhenLetGoOverThemAndStaticsLetClicksThrough) {
  expect_press(click(place(NEXT)), NEXT_ID);
  EXPECT_EQ(click(place(PREVIOUS)).kind, ActionKind::Refuse) << "a disabled button";
  const ScreenRect next = place(NEXT);
  EXPECT_EQ(pointer(KeyKind::MousePress, next.x + 1, next.y).kind, ActionKind::None);
  EXPECT_EQ(view_.pressed, dialog_.controls[NEXT].hwnd) << "held down";
  EXPECT_EQ(pointer(KeyKind::MouseRelease, place(CANCEL).x + 1, place(CANCEL).y).kind,
            ActionKind::None)
      << "let go beside it: nothing is pushed";
  EXPECT_EQ(view_.pressed, NULLHANDLE);
  EXPECT_EQ(click(place(STATIC)).kind, ActionKind::None);
}

TEST_P(PointerMappingTest, FieldTakesTheFocusThenTheCaretWhereClicked) {
  const ScreenRect field = place(FIELD);
  const Action focus = click(field);
  ASSERT_EQ(focus.kind, ActionKind::Focus);
  EXPECT_EQ(focus.index, FIELD);
  const Action start = click(field.x + metrics().fieldTextInset, field.y);
  ASSERT_EQ(start.kind, ActionKind::Edit);
  EXPECT_EQ(start.caret, 0u);
  const Action end = click(field.right() - 1, field.y);
  ASSERT_EQ(end.kind, ActionKind::Edit);
  EXPECT_EQ(end.caret, dialog_.controls[FIELD].text.size()) << "behind the text: its end";
}

TEST_P(PointerMappingTest, ListLinesArrowsTracksAndTheWheel) {
  const ListParts parts = list();
  ASSERT_GT(parts.rows, 2);
  const Action line = click(parts.text.x + 1, parts.text.y + 2 * parts.itemHeight);
  ASSERT_EQ(line.kind, ActionKind::Select) << "focus and the line at once";
  EXPECT_EQ(line.index, 2u);
  click(list().downArrow);
  EXPECT_EQ(scroll().top, 1u);
  click(list().upArrow);
  EXPECT_EQ(scroll().top, 0u);
  const ListParts now = list();
  click(now.verticalTrack.x, now.verticalTrack.bottom() - 1);
  EXPECT_EQ(scroll().top, static_cast<std::size_t>(parts.rows)) << "below the thumb: a page";
  Key wheel{KeyKind::WheelUp, 0, false, parts.text.x + 1, parts.text.y + 1};
  map(wheel, Clock::now());
  EXPECT_EQ(scroll().top, static_cast<std::size_t>(parts.rows) - 3) << "three lines a notch";
}

TEST_P(PointerMappingTest, DraggingTheThumbScrollsTheListToTheEnd) {
  const ScreenRect thumb = list().verticalThumb;
  pointer(KeyKind::MousePress, thumb.x, thumb.y);
  pointer(KeyKind::MouseRelease, thumb.x, list().verticalTrack.bottom() + 4 * thumb.height);
  EXPECT_EQ(scroll().top,
            dialog_.controls[LIST].items.size() - static_cast<std::size_t>(list().rows));
  EXPECT_EQ(view_.tracking.kind, TrackKind::None);
}

TEST_P(PointerMappingTest, SidewaysBySteppingArrowsAndKeysUpToTheWidestLine) {
  const ListParts parts = list();
  ASSERT_GT(parts.lastOffset, metrics().sidewaysStep);
  click(parts.rightArrow);
  EXPECT_EQ(scroll().offset, metrics().sidewaysStep);
  click(list().leftArrow);
  EXPECT_EQ(scroll().offset, 0);
  dialog_.focus = LIST;
  key(KeyKind::Right);
  EXPECT_EQ(scroll().offset, metrics().sidewaysStep) << "the keys step as the arrows do";
  for (int i = 0; i < 200; ++i) key(KeyKind::Right);
  EXPECT_EQ(scroll().offset, parts.lastOffset) << "not past the widest line's end";
  key(KeyKind::Left);
  EXPECT_EQ(scroll().offset, parts.lastOffset - metrics().sidewaysStep);
}

TEST_P(PointerMappingTest, PageKeysMoveByTheLinesTheListShows) {
  dialog_.focus = LIST;
  const auto rows = static_cast<std::size_t>(list().rows);
  const korvi_test::ListStep steps[] = {
      {KeyKind::Down, 0, 0}, {KeyKind::PageDown, rows, 1}, {KeyKind::End, 29, 30 - rows}};
  korvi_test::expect_list_steps(
      steps, dialog_, [this](KeyKind k) { return key(k); }, scroll().top);
}

TEST_P(PointerMappingTest, FrameButtonsAndTheSystemMenu) {
  const DialogPlace& frame = layout_.dialogs[0];
  ASSERT_TRUE(frame.minimizeButton && frame.systemMenuButton);
  EXPECT_EQ(click(*frame.minimizeButton).event.command, SC_MINIMIZE);
  click(*layout_.dialogs[0].systemMenuButton);
  ASSERT_EQ(view_.popup.kind, PopupKind::SystemMenu);
  ASSERT_TRUE(layout_.popup);
  const PopupPlace menu = *layout_.popup;
  const Action close =
      click(menu.lines.x + 2, menu.lines.y + 2 * menu.itemHeight + menu.itemHeight / 2);
  ASSERT_EQ(close.kind, ActionKind::Event);
  EXPECT_EQ(close.event.command, SC_CLOSE);
  click(*layout_.dialogs[0].systemMenuButton);
  EXPECT_EQ(click(place(STATIC)).kind, ActionKind::None) << "beside the menu: it closes";
  EXPECT_EQ(view_.popup.kind, PopupKind::None);
}

// A command is chosen by its mnemonic (Mi~nimize's n); a greyed one (Restore
// while not minimized, Minimize on a dialog owned by another) does nothing,
// by key or click, and its menu stays open.
TEST_P(PointerMappingTest, SystemMenuMnemonicsAndGreyedCommands) {
  dialog_.systemMenu = {SC_RESTORE, SC_MOVE, SC_MINIMIZE, SC_CLOSE};
  key(KeyKind::Character, U' ', true);
  ASSERT_EQ(view_.popup.kind, PopupKind::SystemMenu);
  EXPECT_EQ(key(KeyKind::Character, U'r').kind, ActionKind::None);
  EXPECT_EQ(view_.popup.kind, PopupKind::SystemMenu) << "Restore is greyed";
  const Action minimize = key(KeyKind::Character, U'n');
  ASSERT_EQ(minimize.kind, ActionKind::Event);
  EXPECT_EQ(minimize.event.command, SC_MINIMIZE);

  dialog_.owner = 2;  // a modal dialog over another: no Minimize
  key(KeyKind::Character, U' ', true);
  EXPECT_EQ(key(KeyKind::Character, U'n').kind, ActionKind::None);
  ASSERT_TRUE(layout_.popup);
  const PopupPlace menu = *layout_.popup;
  EXPECT_EQ(click(menu.lines.x + 2, menu.lines.y + 2 * menu.itemHeight + menu.itemHeight / 2).kind,
            ActionKind::None);
  EXPECT_EQ(view_.popup.kind, PopupKind::SystemMenu) << "still open";
}

TEST_P(PointerMappingTest, DoubleClickOpensADirectoryOfTheFileDialog) {
  dialog_.kind = DialogKind::FileDialog;
  Control& directories = dialog_.controls[LIST];
  directories.id = DID_DIRECTORY_LB;
  directories.items = {"..", "GAMES"};
  dialog_.focus = LIST;
  paint();
  const ListParts parts = list();
  const int x = parts.text.x + 1, y = parts.text.y;
  const auto start = Clock::now();
  EXPECT_EQ(click(x, y, start).kind, ActionKind::Select);
  const Action twice = click(x, y, start + 100ms);
  EXPECT_EQ(twice.event.kind, EventKind::Dir);
  EXPECT_EQ(twice.event.text, "..");
  EXPECT_EQ(click(x, y, start + 200ms).kind, ActionKind::Select) << "a third is a single one";
}

// Cells and pixels differ here: a terminal's minimized dialog is a bar that
// one click brings back, a window's an icon that a double click restores; a
// terminal moves no dialog.
TEST_P(PointerMappingTest, MinimizedDialogAndMovingItAreTheScreensOwn) {
  dialog_.minimized = true;
  paint();
  const ScreenRect bar = layout_.dialogs[0].rect;
  const auto start = Clock::now();
  const Action first = click(bar, start);
  if (GetParam() == Units::Cells) {
    EXPECT_EQ(first.event.command, SC_RESTORE);
  } else {
    EXPECT_EQ(first.kind, ActionKind::None);
    EXPECT_EQ(click(bar, start + 100ms).event.command, SC_RESTORE);
  }
  dialog_.minimized = false;
  paint();
  key(KeyKind::Character, U' ', true);
  ASSERT_EQ(view_.popup.kind, PopupKind::SystemMenu);
  key(KeyKind::Character, U'm');
  const Action up = key(KeyKind::Up);
  if (GetParam() == Units::Cells) {
    EXPECT_EQ(up.kind, ActionKind::Focus) << "Up moves the focus as ever";
  } else {
    ASSERT_EQ(up.kind, ActionKind::Move);
    EXPECT_EQ(up.y, dialog_.frame.y + 8);
  }
}

// The host's close (the window manager's close button, Alt+F4) is Close of
// the system menu: a dialog or box that has none refuses it with a beep,
// and the run goes on.
TEST_P(PointerMappingTest, HostCloseIsTheSystemMenusCloseWhereThereIsOne) {
  const Action close = key(KeyKind::Close);
  ASSERT_EQ(close.kind, ActionKind::Event);
  EXPECT_EQ(close.event.command, SC_CLOSE);
  dialog_.systemMenu = {SC_RESTORE, SC_MOVE};
  EXPECT_EQ(key(KeyKind::Close).kind, ActionKind::Refuse) << "a dialog without Close";
  dialog_.kind = DialogKind::MessageBox;
  dialog_.controls = {korvi_test::keyed_control(ControlClass::PushButton, MBID_YES, "~Yes"),
                      korvi_test::keyed_control(ControlClass::PushButton, MBID_NO, "~No")};
  paint();
  EXPECT_EQ(key(KeyKind::Close).kind, ActionKind::Refuse) << "a box without Cancel";
}

INSTANTIATE_TEST_SUITE_P(BothScreens, PointerMappingTest,
                         ::testing::Values(Units::Cells, Units::Pixels), name_of);

TEST(PointerMapping, NothingActsWhileTheTerminalIsTooSmallToShowTheDialog) {
  Dialog dialog = laid_out_dialog();
  ScreenLayout layout;
  layout.tooSmall = true;
  ViewState view;
  tui::CellMetrics cells;
  PointerMapping mapping{"terminal"};
  auto map = [&](Key key) { return mapping.map(key, dialog, layout, view, cells, Clock::now()); };
  EXPECT_EQ(map(Key{KeyKind::Enter}).kind, ActionKind::Refuse);
  EXPECT_EQ(map(Key{KeyKind::Character, U'n', true}).kind, ActionKind::Refuse);
  EXPECT_EQ(map(Key{KeyKind::Resize}).kind, ActionKind::Redraw);
}

}  // namespace
}  // namespace korvi::platform

// The renderer on desktops built by hand: the wizard's painting pixel by
// pixel, and each kind of control in its states by chosen pixels.
#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "platform/backend/line_breaking.h"
#include "platform/presentation/paint_order.h"
#include "platform/render/screen_renderer.h"
#include "platform/render/text_painter.h"
#include "platform/window/message_box.h"

namespace korvi::platform::render {
namespace {

// The stack, the wizard's frame and the pixel reads all count on this one screen size. The frame
// below stands in the middle of it: (1024 - 448) / 2 = 288 and (768 - 312) / 2 = 228.
constexpr int SCREEN_WIDTH = 1024;
constexpr int SCREEN_HEIGHT = 768;
constexpr Rect WIZARD_FRAME{288, 228, 448, 312};
constexpr Rgb WHITE = 0xffffff, DARK_GRAY = 0x808080, GREEN = 0x00ff00, PALE_GRAY = 0xcccccc;

// One thickness serves both the vertical and the horizontal sides. The second corner is exclusive
// when painted: a border to x2 = 448 has its last column at 447.
DrawOp border(LONG x1, LONG y1, LONG x2, LONG y2, LONG thickness, LONG fg, LONG bg, ULONG flags) {
  DrawOp op;
  op.kind = DrawKind::Border;
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2, op.cx = thickness, op.cy = thickness;
  op.colour = fg, op.background = bg, op.flags = flags;
  return op;
}

// Both corners belong to the filled area, unlike a border's: a box from x 10 to 52 paints column
// 52 and leaves 53 alone.
DrawOp box(LONG x1, LONG y1, LONG x2, LONG y2, LONG colour) {
  DrawOp op;
  op.kind = DrawKind::Box;
  op.x1 = x1, op.y1 = y1, op.x2 = x2, op.y2 = y2, op.colour = colour, op.fill = true;
  return op;
}

// A horizontal line, so one y serves both ends; the pixels at x1 and x2 are both painted.
DrawOp line(LONG x1, LONG x2, LONG y, LONG colour) {
  DrawOp op;
  op.kind = DrawKind::Line;
  op.x1 = x1, op.y1 = y, op.x2 = x2, op.y2 = y, op.colour = colour;
  return op;
}

// The wizard's frame painting on a 448 by 312 dialog, as its transcript records it.
std::vector<DrawOp> frame_painting() {
  // The order counts, since each operation paints over the earlier ones. The panel, 6 thick,
  // leaves columns 4 + 6 = 10 to 444 - 6 - 1 = 437 and rows 3 + 6 = 9 to 292 - 6 - 1 = 285, which
  // is just the box that follows; the lines then go on top of that box.
  return {
      border(0, 0, 448, 312, 4, SYSCLR_ACTIVETITLETEXTBGND, SYSCLR_ACTIVETITLETEXTBGND,
             DB_STANDARD | DB_PATCOPY),
      border(4, 3, 444, 292, 6, CLR_DARKGRAY, CLR_WHITE, DB_DEPRESSED | DB_PATCOPY),
      box(10, 9, 437, 285, SYSCLR_DIALOGBACKGROUND),
      line(10, 437, 44, CLR_WHITE),
      line(10, 437, 43, CLR_WHITE),
      line(10, 437, 64, CLR_DARKGRAY),
      line(10, 437, 63, CLR_DARKGRAY),
  };
}

// Rows 45 to 62 fill the groove between the white line at 44 and the dark one at 63; end is the
// last green column.
DrawOp bar(LONG end) { return box(10, 45, end, 62, CLR_GREEN); }

// Keeps the pixels together with the layout the renderer returned, so a test can ask where a part
// was placed and then what was drawn there.
struct Painted {
  Framebuffer screen{SCREEN_WIDTH, SCREEN_HEIGHT};
  ScreenLayout layout;
  // Window pixel (x, y) of the dialog, origin at its lower left.
  Rgb at(LONG x, LONG y, const Rect& frame = WIZARD_FRAME) const {
    // Window rows count upwards and framebuffer rows downwards, so y is flipped here. With the
    // wizard's frame, (0, 0) reads column 288, row 768 - 1 - 228 = 539, and (0, 311) reads row
    // 228.
    return screen.at(static_cast<int>(frame.x + x),
                     SCREEN_HEIGHT - 1 - static_cast<int>(frame.y + y));
  }
};

// The stack lists the dialogs from the bottom up, and they must outlive the call because only
// pointers are passed. The view is taken by reference because rendering writes to it: the list box
// test reads the corrected top line back afterwards.
Painted paint(std::vector<Dialog*> stack, ViewState& view) {
  Desktop desktop;
  desktop.stack = std::move(stack);
  desktop.screen = {SCREEN_WIDTH, SCREEN_HEIGHT};
  Painted painted;
  painted.layout = render_screen(desktop, view, painted.screen);
  return painted;
}

// For tests that need no popup, pressed button or scrolled list: a fresh view is used and dropped.
Painted paint(std::vector<Dialog*> stack) {
  ViewState view;
  return paint(std::move(stack), view);
}

// The dialog has no controls and no frame flags, so what shows inside the frame is its background
// and the given operations.
Painted paint_drawing(std::vector<DrawOp> drawing) {
  Dialog dialog;
  dialog.frame = WIZARD_FRAME;
  dialog.drawing = std::move(drawing);
  return paint({&dialog});
}

// The ends match 10 + percent * 429 / 100 in whole numbers: 10 % gives 10 + 42 = 52, 50 % gives 10
// + 214 = 224. The percentage only labels the case; the painting uses the end.
struct BarCase {
  int percent;
  LONG end;
};

TEST(WizardPainting, GrooveAndBarLandOnTheirPixelsAtEachPercentage) {
  for (const BarCase c : {BarCase{0, 10}, BarCase{10, 52}, BarCase{50, 224}, BarCase{100, 439}}) {
    SCOPED_TRACE(c.percent);
    // Each case starts from a new frame painting, so no bar of an earlier percentage remains under
    // this one.
    auto drawing = frame_painting();
    drawing.push_back(bar(c.end));
    const Painted p = paint_drawing(drawing);
    // The bar must leave the lines on both sides of it whole, also at 100 %, where it is longer
    // than they are.
    for (LONG x = 10; x <= 437; ++x) {
      ASSERT_EQ(p.at(x, 44), WHITE) << x;
      ASSERT_EQ(p.at(x, 43), WHITE) << x;
      ASSERT_EQ(p.at(x, 64), DARK_GRAY) << x;
      ASSERT_EQ(p.at(x, 63), DARK_GRAY) << x;
    }
    // The lines begin at x 10 (left of it the panel's dark edge) and end
    // at 437 (right of it the panel's white edge).
    EXPECT_EQ(p.at(9, 44), DARK_GRAY);
    EXPECT_EQ(p.at(438, 64), WHITE);
    for (LONG y = 45; y <= 62; ++y) {
      for (LONG x = 10; x <= c.end; ++x) ASSERT_EQ(p.at(x, y), GREEN) << x << "," << y;
      // The column after the end must not be green, which catches a bar one pixel too long; the
      // loop above catches one too short.
      ASSERT_NE(p.at(c.end + 1, y), GREEN) << y;
    }
    // Up to 50 % the bar stops inside the panel, with background next to it. At 100 % it ends at
    // 439, two columns into the panel's white edge (438 to 443), so column 440 is still white.
    EXPECT_EQ(p.at(c.end + 1, 50), c.end < 437 ? PALE_GRAY : WHITE);
  }
}

// Probes both sides of each edge, so a border shifted or thickened by one pixel fails. Row 150 and
// column 200 lie well away from the corners, where two sides meet.
TEST(WizardPainting, BordersLeaveOutTheirRightColumnAndTopRow) {
  const Painted p = paint_drawing(frame_painting());
  const Rgb title = colour_value(SYSCLR_ACTIVETITLETEXTBGND);
  // The outer border: 4 pixels on every side of (0, 0)..(448, 312), the
  // last column and row included (the panel, one lower, covers its row 3).
  for (LONG i = 0; i < 4; ++i) {
    EXPECT_EQ(p.at(i, 150), title);
    // x2 is 448 but the last painted column is 447, and likewise the last row is 311, not 312.
    EXPECT_EQ(p.at(447 - i, 150), title);
    EXPECT_EQ(p.at(200, 311 - i), title);
  }
  // The sunken panel (4, 3)..(444, 292): dark at the top and left, white at the bottom and right.
  EXPECT_EQ(p.at(4, 150), DARK_GRAY);
  EXPECT_EQ(p.at(9, 150), DARK_GRAY);
  EXPECT_EQ(p.at(10, 150), PALE_GRAY);
  EXPECT_EQ(p.at(443, 150), WHITE);
  EXPECT_EQ(p.at(438, 150), WHITE);
  EXPECT_EQ(p.at(200, 291), DARK_GRAY);
  // The panel reaches up to row 291. From 292 to 307, below the outer border's top side, nothing
  // has been painted over the dialog's background.
  EXPECT_EQ(p.at(200, 292), PALE_GRAY);  // the top row is left out: the dialog's own background
  EXPECT_EQ(p.at(200, 3), WHITE);
  // The panel starts at row 3 and hides the outer border there; row 2 is the highest one that
  // still shows the title colour.
  EXPECT_EQ(p.at(200, 2), title);
}

// Operations add up in the drawing and a box erases nothing outside itself. With ends 224 and then
// 52, columns 53 to 224 keep the first bar's green.
TEST(WizardPainting, AShorterBarLeavesTheLongOneUntilTheNextRepaint) {
  auto drawing = frame_painting();
  drawing.push_back(bar(224));
  drawing.push_back(bar(52));
  const Painted before = paint_drawing(drawing);
  for (LONG x = 10; x <= 224; ++x) ASSERT_EQ(before.at(x, 50), GREEN) << x;

  // A repaint starts the drawing afresh: frame, then the short bar only.
  auto repainted = frame_painting();
  repainted.push_back(bar(52));
  const Painted after = paint_drawing(repainted);
  EXPECT_EQ(after.at(52, 50), GREEN);
  // Column 53 is the first one past the short bar; it shows background only because the long bar
  // is absent from this drawing.
  EXPECT_EQ(after.at(53, 50), PALE_GRAY);
  EXPECT_EQ(after.at(224, 50), PALE_GRAY);
}

// ---- Controls -------------------------------------------------------------------

constexpr Rect SMALL_FRAME{100, 100, 300, 200};

Control make_control(ControlClass kind, Rect rect, std::string text = {},
                     ULONG style = WS_VISIBLE) {
  // The counter runs on across all tests, giving each control its own window handle, 5001 first.
  // The view finds pressed buttons and list positions by handle, so a repeated one would mix up
  // their states. A copied control keeps its handle.
  static HWND next = 5000;
  Control control;
  control.controlClass = kind;
  control.rect = rect;
  control.text = std::move(text);
  control.style = style;
  control.hwnd = ++next;
  control.id = static_cast<USHORT>(next);
  return control;
}

// Holds exactly one control. Focus is given as its index, 0, while the default button is named by
// its id, so the id is read only after the control has been added.
Dialog dialog_with(Control control, bool focused = false, bool isDefault = false) {
  Dialog dialog;
  dialog.frame = SMALL_FRAME;
  dialog.controls.push_back(std::move(control));
  if (focused) dialog.focus = 0;
  if (isDefault) dialog.defaultButton = dialog.controls[0].id;
  return dialog;
}

// The window pixels (x, y) where two paintings of the same dialog differ.
std::vector<std::pair<LONG, LONG>> differences(const Painted& a, const Painted& b,
                                               Rgb* colourInB = nullptr) {
  // Rows are scanned from the bottom up and each from left to right, so the result is ordered by y
  // and then x. The underline check relies on this when it takes the first and last entries as the
  // ends of one row.
  std::vector<std::pair<LONG, LONG>> found;
  for (LONG y = 0; y < SMALL_FRAME.cy; ++y)
    for (LONG x = 0; x < SMALL_FRAME.cx; ++x)
      if (a.at(x, y, SMALL_FRAME) != b.at(x, y, SMALL_FRAME)) {
        found.emplace_back(x, y);
        // Overwritten at each difference, so the caller gets the colour of the last one found, and
        // its old value if the paintings are equal.
        if (colourInB) *colourInB = b.at(x, y, SMALL_FRAME);
      }
  return found;
}

constexpr Rect BUTTON{20, 20, 104, 28};  // x 20..123, y 20..47

struct ButtonCase {
  const char* name;
  bool isDefault, pressed, enabled;
  Rgb secondRing;   // the pixel one in from the top-left corner
  Rgb innerCorner;  // two in
};

// Reads three pixels on the diagonal from the top-left corner inwards, at (20, 47), (21, 46) and
// (22, 45), one for each ring of the button's edge. The outermost is black in all four states.
TEST(PushButton, ShowsNormalDefaultPressedAndDisabled) {
  const Rgb black = 0x000000;
  const ButtonCase cases[] = {
      {"normal", false, false, true, WHITE, WHITE},
      {"default", true, false, true, black, WHITE},
      {"pressed", false, true, true, DARK_GRAY, PALE_GRAY},
      {"disabled", false, false, false, WHITE, WHITE},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Control button = make_control(ControlClass::PushButton, BUTTON, "Next>>");
    button.enabled = c.enabled;
    Dialog dialog = dialog_with(button, false, c.isDefault);
    ViewState view;
    // Being pressed belongs to the view, not to the control, and is matched by window handle.
    if (c.pressed) view.pressed = button.hwnd;
    const Painted p = paint({&dialog}, view);
    const LONG top = BUTTON.y + BUTTON.cy - 1;
    EXPECT_EQ(p.at(BUTTON.x, top, SMALL_FRAME), black);
    EXPECT_EQ(p.at(BUTTON.x + 1, top - 1, SMALL_FRAME), c.secondRing);
    EXPECT_EQ(p.at(BUTTON.x + 2, top - 2, SMALL_FRAME), c.innerCorner);
    // The label: black ink when enabled, grey ink only when disabled.
    std::set<Rgb> ink;
    // Stays four pixels inside the button, x 24 to 119 and y 24 to 43, so that no edge colour gets
    // into the set.
    for (LONG y = BUTTON.y + 4; y < top - 3; ++y)
      for (LONG x = BUTTON.x + 4; x < BUTTON.x + BUTTON.cx - 4; ++x)
        ink.insert(p.at(x, y, SMALL_FRAME));
    // With the button's face taken out, exactly one colour may be left. A blended or embossed
    // label would leave more than one, and a missing label none.
    ink.erase(PALE_GRAY);
    EXPECT_EQ(ink, (std::set<Rgb>{c.enabled ? black : DARK_GRAY}));
  }
}

// Each variant differs from the plain button in one respect only, so the differing pixels are the
// mark itself.
TEST(PushButton, FocusMarkAndMnemonicAreThinBlackMarks) {
  Dialog plain = dialog_with(make_control(ControlClass::PushButton, BUTTON, "Next>>"));
  Dialog focused = dialog_with(make_control(ControlClass::PushButton, BUTTON, "Next>>"), true);
  Dialog mnemonic = dialog_with(make_control(ControlClass::PushButton, BUTTON, "~Next>>"));
  const Painted base = paint({&plain});

  Rgb colour = 0;
  const auto mark = differences(base, paint({&focused}), &colour);
  ASSERT_FALSE(mark.empty());
  EXPECT_EQ(colour, 0x000000u);
  // A dotted outline: no two marked pixels side by side along a row of it.
  std::set<std::pair<LONG, LONG>> marked(mark.begin(), mark.end());
  // Fails on a run of three marked pixels, x to x + 2; two neighbours pass.
  for (auto [x, y] : mark)
    EXPECT_FALSE(marked.count({x + 1, y}) && marked.count({x + 2, y})) << x << "," << y;

  // The underline: one row of pixels under the N only.
  const auto underline = differences(base, paint({&mnemonic}), &colour);
  ASSERT_FALSE(underline.empty());
  const auto [firstX, row] = underline.front();
  const FontFace& face = dialog_font();
  // The underline is one pixel shorter than the letter's advance.
  EXPECT_EQ(static_cast<int>(underline.size()),
            face.glyphs[static_cast<unsigned char>('N')].advance - 1);
  for (auto [x, y] : underline) EXPECT_EQ(y, row);
  // As all pixels share one row, a span equal to their number means there is no gap: a run from x
  // 40 to 47 must have 8 pixels.
  EXPECT_EQ(underline.back().first - firstX + 1, static_cast<LONG>(underline.size()));
}

// Both dialogs hold copies of the same field with the same caret position, so the focus alone
// accounts for the difference.
TEST(EntryField, ShowsTheCaretOnlyWithTheFocusWhereItStands) {
  Control field = make_control(ControlClass::EntryField, {20, 100, 200, 16}, "C:\\APPS");
  field.caret = 3;
  Dialog plain = dialog_with(field), focused = dialog_with(field, true);
  Rgb colour = 0;
  const auto caret = differences(paint({&plain}), paint({&focused}), &colour);
  ASSERT_FALSE(caret.empty());
  EXPECT_EQ(colour, 0x000000u);
  for (auto [x, y] : caret) EXPECT_EQ(x, caret.front().first);
  // The caret stands after "C:\" from the field's inner margin.
  const int pen = text_width("C:\\", dialog_font());
  // The field's left edge at 20, then 2 and 2 pixels of inset, then the width of the three
  // characters before the caret.
  EXPECT_EQ(caret.front().first, 20 + 2 + 2 + pen);
}

// The thumb is checked through list_parts, computed from the view after painting, and the
// highlight through the pixels.
TEST(ListBox, HighlightsTheSelectionAndMovesTheThumbWithTheTopLine) {
  Control list =
      make_control(ControlClass::ListBox, {20, 20, 200, 120}, "", WS_VISIBLE | LS_HORZSCROLL);
  for (int i = 0; i < 30; ++i) list.items.push_back("line " + std::to_string(i));
  list.selection = 1;
  Dialog dialog = dialog_with(list);
  const ScreenRect rect = control_rect(dialog.controls[0], SMALL_FRAME.cy);

  ViewState atTop;
  const Painted top = paint({&dialog}, atTop);
  const ListParts topParts = list_parts(dialog.controls[0], rect, atTop.lists[list.hwnd]);
  // The selected (second) line is highlighted across the list's width.
  const int selectedRow = topParts.text.y + list_item_height() + list_item_height() / 2;
  // List parts count rows from the dialog's top, while Painted::at counts from its bottom: row 0
  // becomes y = 200 - 1 - 0 = 199.
  auto window_pixel = [&](const Painted& p, int x, int yTopDown) {
    return p.at(x, SMALL_FRAME.cy - 1 - yTopDown, SMALL_FRAME);
  };
  // The right end of the line lies far beyond its short text, so the colour here shows that the
  // bar spans the full width and not just the words.
  EXPECT_EQ(window_pixel(top, topParts.text.right() - 1, selectedRow), colour_value(CLR_DARKBLUE));
  EXPECT_EQ(window_pixel(top, topParts.text.right() - 1, topParts.text.y + list_item_height() / 2),
            WHITE);

  ViewState atEnd;
  atEnd.lists[list.hwnd] = {0, 1000, 0};  // scrolled past the end: kept at the last page
  // Painted only for its effect on the view: the top line of 1000 is brought back into range, and
  // the parts must be computed after that.
  paint({&dialog}, atEnd);
  const ListParts endParts = list_parts(dialog.controls[0], rect, atEnd.lists[list.hwnd]);
  EXPECT_EQ(atEnd.lists[list.hwnd].top, 30u - static_cast<std::size_t>(endParts.rows));
  EXPECT_EQ(topParts.verticalThumb.y, topParts.verticalTrack.y);
  EXPECT_EQ(endParts.verticalThumb.bottom(), endParts.verticalTrack.bottom());
  EXPECT_TRUE(endParts.horizontal);
  EXPECT_LT(topParts.verticalThumb.height, topParts.verticalTrack.height);
}

TEST(StaticText, CentresAndWrapsAsItsStyleSays) {
  const FontFace& face = dialog_font();
  const std::string words = "one two three four five six seven eight nine ten";
  // The same words fill several lines with word wrap and a single one without it, since they
  // contain no line feed.
  EXPECT_GT(wrap_text(words, 100, true, face).size(), 2u);
  for (const auto& l : wrap_text(words, 100, true, face)) EXPECT_LE(text_width(l, face), 100) << l;
  EXPECT_EQ(wrap_text(words, 100, false, face).size(), 1u);

  Dialog dialog = dialog_with(make_control(ControlClass::Static, {0, 100, 300, 16}, "Centred",
                                           WS_VISIBLE | SS_TEXT | DT_CENTER));
  const Painted p = paint({&dialog});
  LONG first = -1, last = -1;
  for (LONG x = 0; x < 300; ++x)
    for (LONG y = 100; y < 116; ++y)
      if (p.at(x, y, SMALL_FRAME) == 0x000000u) {
        // Columns are scanned from left to right, so the first hit sets the left end of the ink
        // and each later one moves the right end.
        if (first < 0) first = x;
        last = x;
      }
  ASSERT_GE(first, 0);
  // Compares the free columns on both sides. Ink from 130 to 168 would leave 130 and 131; two
  // pixels of difference are allowed for rounding and for blank columns in the glyphs.
  EXPECT_LE(std::abs((first - 0) - (299 - last)), 2);
}

// The picture at the left of the text's first line, the text wrapped within
// 60 % of the screen in both screens' measures, the buttons centred below it.
TEST(MessageBox, PictureLeftOfTheWrappedTextButtonsCentredBelow) {
  const std::string text =
      "This program file is corrupt, this may be caused by a virus or a download error, Press OK "
      "to stop operations";
  struct Case {
    Size screen;
    ULONG style;
    bool picture;
  };
  for (const Case& c : {Case{{SCREEN_WIDTH, SCREEN_HEIGHT}, MB_OKCANCEL | MB_ERROR, true},
                        Case{{640, 480}, MB_OK | MB_ERROR, true},
                        Case{{SCREEN_WIDTH, SCREEN_HEIGHT}, MB_YESNO, false}}) {
    SCOPED_TRACE(c.screen.cx);
    SCOPED_TRACE(c.style);
    const auto box = message_box_dialog(text, "C:\\SETUP.EXE", HWND_DESKTOP, c.style, c.screen);
    EXPECT_LE(box->frame.cx, c.screen.cx * 6 / 10);
    const Control& message = box->controls.front();
    ASSERT_EQ(message.text, text);
    const FontFace& face = dialog_font();
    const auto windowLines = wrap_text(text, static_cast<int>(message.rect.cx), true, face);
    // The same rectangle has to hold the text in two measures: wrapped by pixel widths in the
    // dialog font here, and by whole character cells below.
    EXPECT_LE(static_cast<LONG>(windowLines.size()) * line_height(face), message.rect.cy);
    // Rounded down, as a cell that fits only partly cannot hold a character.
    const auto columns = static_cast<std::size_t>(message.rect.cx / CELL_WIDTH);
    const auto cellLines = break_lines(std::string_view(text), true, [&](std::string_view rest) {
      return std::min(rest.size(), columns);
    });
    EXPECT_GT(cellLines.size(), 1u);
    EXPECT_LE(static_cast<LONG>(cellLines.size()) * CELL_HEIGHT, message.rect.cy);

    // Starts from the opposite extremes, so the first button sets both values.
    LONG left = box->frame.cx, right = 0;
    for (const Control& button : box->controls) {
      if (button.controlClass != ControlClass::PushButton) continue;
      // Rows count upwards, so a button is below the text when its upper edge is no higher than
      // the text's lower edge.
      EXPECT_LE(button.rect.y + button.rect.cy, message.rect.y) << button.text << " below the text";
      left = std::min(left, button.rect.x);
      right = std::max(right, button.rect.x + button.rect.cx);
    }
    EXPECT_LE(std::abs(left - (box->frame.cx - right)), CELL_WIDTH) << "the buttons centred";

    const auto picture = std::find_if(box->controls.begin(), box->controls.end(),
                                      [](const Control& control) { return is_icon(control); });
    // Asserted, not merely expected: the lines that follow use the iterator, which must not be the
    // end when a picture is due.
    ASSERT_EQ(picture != box->controls.end(), c.picture);
    if (!c.picture) continue;
    EXPECT_LT(picture->rect.x + picture->rect.cx, message.rect.x) << "left of the text";
    // y + cy is the upper edge, so this lines up the tops of picture and text.
    EXPECT_EQ(picture->rect.y + picture->rect.cy, message.rect.y + message.rect.cy)
        << "level with its first line";
    // The paint helper draws on the 1024 by 768 screen only, so a box laid out for 640 by 480 is
    // checked by its rectangles alone.
    if (c.screen.cx != SCREEN_WIDTH) continue;
    const Painted p = paint({box.get()});
    int red = 0;
    for (LONG x = 0; x < picture->rect.cx; ++x)
      for (LONG y = 0; y < picture->rect.cy; ++y)
        red += p.at(picture->rect.x + x, picture->rect.y + y, box->frame) == 0xff0000u;
    EXPECT_GT(red, 0) << "the error picture drawn in its place";
  }
}

// A text of more lines than the static holds shows its first lines as a
// text of those alone would (the introduction's CR LF lines in a one-line static).
TEST(StaticText, ShowsTheFirstLinesItsHeightHolds) {
  // Reads 16 rows above and below the static (100 to 115) as well, so a line spilling out of it
  // would show up as a difference.
  auto pixels = [](const char* text) {
    Dialog dialog = dialog_with(make_control(ControlClass::Static, {0, 100, 300, 16}, text,
                                             WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER));
    const Painted p = paint({&dialog});
    std::vector<Rgb> shown;
    for (LONG y = 84; y < 132; ++y)
      for (LONG x = 0; x < 300; ++x) shown.push_back(p.at(x, y, SMALL_FRAME));
    return shown;
  };
  // Both texts have the same characters before the first line feed, the carriage return included,
  // so their first lines must be drawn alike.
  EXPECT_EQ(pixels("This will install\r\nthe second line\r\n"), pixels("This will install\r"));
  EXPECT_EQ(pixels("One\nTwo\nThree"), pixels("One"));
}

TEST(Frame, TitleBarButtonsAndTheMinimizedIcon) {
  Dialog dialog;
  dialog.frame = SMALL_FRAME;
  dialog.caption = "Title";
  dialog.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
  Dialog below = dialog;
  below.frame = {0, 0, 200, 100};
  // The last dialog in the stack is the top one and gets the active title bar.
  const Painted p = paint({&below, &dialog});
  ASSERT_EQ(p.layout.dialogs.size(), 2u);
  const DialogPlace& waiting = p.layout.dialogs[1];
  ASSERT_TRUE(waiting.titleBar && waiting.systemMenuButton && waiting.minimizeButton);
  EXPECT_EQ(waiting.titleBar->height, TITLE_BAR_HEIGHT);
  // Layout rectangles count from the top of the screen: 768 - (100 + 200) = 468 is the row of the
  // frame's upper edge.
  EXPECT_EQ(waiting.titleBar->y, SCREEN_HEIGHT - static_cast<int>(SMALL_FRAME.y + SMALL_FRAME.cy));
  EXPECT_LT(waiting.systemMenuButton->x, waiting.minimizeButton->x);
  // Active and inactive title bars differ.
  const ScreenRect bar = *waiting.titleBar, lower = *p.layout.dialogs[0].titleBar;
  EXPECT_EQ(p.screen.at(bar.x + 30, bar.y + 2), colour_value(SYSCLR_ACTIVETITLETEXTBGND));
  EXPECT_NE(p.screen.at(lower.x + 30, lower.y + 2), colour_value(SYSCLR_ACTIVETITLETEXTBGND));

  dialog.minimized = true;
  const Painted small = paint({&dialog});
  EXPECT_TRUE(small.layout.dialogs[0].minimized);
  // Screen rows grow downwards, so a row beyond 384 lies in the lower half.
  EXPECT_GT(small.layout.dialogs[0].rect.y, SCREEN_HEIGHT / 2);  // at the bottom of the desktop
}

TEST(Desktop, FoldersStandAsIconsWithTheirTitlesBehindTheDialogs) {
  ViewState view;
  view.desktopFolders = {"Tally Counter 1.2"};
  const Painted p = paint({}, view);
  int yellow = 0, white = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 110; ++x) {
      // Each comparison adds 1 when it holds. Lower limits, not exact counts, leave room for
      // changes to the picture or the font.
      yellow += p.screen.at(x, y) == 0xffff00u;
      white += p.screen.at(x, y) == WHITE;
    }
  EXPECT_GT(yellow, 200);  // the folder
  EXPECT_GT(white, 20);    // its title
  const Painted none = paint({});
  // Without folders the same corner shows the bare desktop colour, so the pixels counted above
  // come from the folder.
  EXPECT_EQ(none.screen.at(40, 20), colour_value(CLR_DARKCYAN));
}

TEST(Popup, SystemMenuOpensBelowItsButtonWithTheSelectionHighlighted) {
  Dialog dialog;
  dialog.frame = SMALL_FRAME;
  dialog.frameFlags = FCF_TITLEBAR | FCF_SYSMENU;
  ViewState view;
  // The selected line is counted from 0, so 1 means the second entry, SC_MOVE.
  view.popup = {
      PopupKind::SystemMenu, dialog.hwnd, 1, {SC_RESTORE, SC_MOVE, SC_CLOSE, SC_TASKMANAGER}};
  const Painted p = paint({&dialog}, view);
  ASSERT_TRUE(p.layout.popup);
  EXPECT_EQ(p.layout.popup->lines.height, 4 * MENU_ITEM_HEIGHT);
  // In rows counted from the top, at or beyond the button's bottom means below it.
  EXPECT_GE(p.layout.popup->lines.y, p.layout.dialogs[0].systemMenuButton->bottom());
  EXPECT_EQ(
      p.screen.at(p.layout.popup->lines.x + 1, p.layout.popup->lines.y + MENU_ITEM_HEIGHT + 1),
      colour_value(CLR_DARKBLUE));
  // One pixel inside the first line's corner, clear of its text: a line that is not selected keeps
  // the menu's background.
  EXPECT_EQ(p.screen.at(p.layout.popup->lines.x + 1, p.layout.popup->lines.y + 1), PALE_GRAY);
}

}  // namespace
}  // namespace korvi::platform::render

/*
 * Paints the whole emulated screen from back to front and records where each part landed.
 * render_screen clears the desktop, then paints the folders, the open folder window, the stacked
 * dialogs and finally the popup, so each step may cover the earlier ones. Painting is done in
 * window coordinates, while the ScreenLayout it returns holds screen coordinates; offset turns one
 * into the other. The popup step needs the dialogs' recorded places and therefore has to come
 * last. control_rect, list_parts and combo_field hold the geometry apart from the painting, and
 * PixelMetrics passes some of it on through its own interface.
 */
#include "platform/render/screen_renderer.h"

#include <algorithm>

#include "platform/api/pmwin.h"
#include "platform/presentation/control_text.h"
#include "platform/presentation/paint_order.h"
#include "platform/presentation/scroll_position.h"
#include "platform/render/control_painter.h"
#include "platform/render/draw_ops.h"
#include "platform/render/edges.h"
#include "platform/render/system_icons.h"
#include "platform/render/text_painter.h"

namespace korvi::platform::render {
namespace {

constexpr int LIST_EDGE = 2;
constexpr int LIST_ITEM_SPACING = 1;
constexpr int LIST_TEXT_MARGIN = 2;  // either side of a list's lines
// The shortest thumb, in pixels; only a track shorter than this gets a shorter one.
constexpr int MIN_THUMB = 8;
constexpr int COMBO_FIELD_HEIGHT = 20;
constexpr int FRAME_BUTTON_INSET = 1;
constexpr int MENU_TEXT_MARGIN = 8;
constexpr int MENU_EDGE = 2;
constexpr int MENU_MIN_WIDTH = 96;
// Minimized dialogs: icons in a row along the bottom of the desktop.
constexpr int MINIMIZED_SLOT_WIDTH = 96;
constexpr int MINIMIZED_MARGIN = 8;
constexpr int MINIMIZED_HEIGHT = ICON_PIXELS + 16;
constexpr int ICON_CAPTION_GAP = 2;
constexpr Rgb INACTIVE_TITLE = 0x808080;
constexpr int FOLDER_WINDOW_WIDTH = 168;
constexpr int FOLDER_TITLE_HEIGHT = 20;
constexpr int FOLDER_TEXT_MARGIN = 4;

// The frame's y counts upwards from the bottom of the screen to the window's lower edge. On a
// screen 480 high, y = 100 and cy = 200 give a top row of 480 - 300 = 180.
ScreenRect window_place(const Dialog& dialog, int screenHeight) {
  return {static_cast<int>(dialog.frame.x),
          screenHeight - static_cast<int>(dialog.frame.y + dialog.frame.cy),
          static_cast<int>(dialog.frame.cx), static_cast<int>(dialog.frame.cy)};
}

// The title bar in window rows from the top: the top rows of the window,
// inside the dialog border when there is one and between the side borders
// (the wizard paints its own), so that the window's own drawing below it
// is left alone.
ScreenRect title_bar_rect(const Dialog& dialog) {
  const int top = has_dialog_border(dialog) ? SIZE_BORDER : 0;
  return {SIZE_BORDER, top, static_cast<int>(dialog.frame.cx) - 2 * SIZE_BORDER, TITLE_BAR_HEIGHT};
}

// Moves a rectangle from window to screen coordinates; only the position of `by` counts, its size
// is ignored.
ScreenRect offset(const ScreenRect& rect, const ScreenRect& by) {
  return {rect.x + by.x, rect.y + by.y, rect.width, rect.height};
}

// A dialog border: a black line outside a raised frame.
void draw_dialog_border(WindowSurface& surface) {
  const ScreenRect whole{0, 0, surface.width(), surface.height()};
  draw_outline(surface, whole, scheme::OUTLINE);
  // These rings fill the border's whole thickness with the face colour, so they must come before
  // the two edges, which repaint the outermost and the innermost of them.
  for (int i = 1; i < SIZE_BORDER; ++i) draw_outline(surface, inset(whole, i), scheme::BUTTON_FACE);
  draw_edge(surface, inset(whole, 1), Relief::Raised, 1);
  draw_edge(surface, inset(whole, SIZE_BORDER - 1), Relief::Sunken, 1);
}

void draw_frame_button(WindowSurface& surface, const ScreenRect& rect, bool minimize) {
  surface.fill_top_down(rect, scheme::BUTTON_FACE);
  draw_edge(surface, rect, Relief::Raised, 1);
  const int cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
  if (minimize) {
    // A small square low in the button.
    draw_outline(surface, {cx - 2, cy + 1, 5, 4}, scheme::WINDOW_TEXT);
  } else {
    // A short bar, as a menu's line.
    surface.fill_top_down({cx - 5, cy - 1, 11, 3}, scheme::WINDOW_TEXT);
    // Covers the middle of the 11 by 3 bar and leaves a one-pixel dark outline around it.
    surface.fill_top_down({cx - 4, cy, 9, 1}, scheme::FIELD);
  }
}

// Needs layout.rect to be set already, because the places it records are shifted by it. Each
// button that is present narrows the space from `left` to `right` in which the caption is centred.
void draw_title_bar(WindowSurface& surface, const Dialog& dialog, bool active,
                    DialogPlace& layout) {
  ScreenRect bar = title_bar_rect(dialog);
  surface.fill_top_down(bar, active ? scheme::ACTIVE_TITLE : INACTIVE_TITLE);
  layout.titleBar = offset(bar, layout.rect);
  const int buttonSize = TITLE_BAR_HEIGHT - 2 * FRAME_BUTTON_INSET;
  int left = bar.x, right = bar.right();
  if (dialog.frameFlags & FCF_SYSMENU) {
    const ScreenRect button{bar.x + FRAME_BUTTON_INSET, bar.y + FRAME_BUTTON_INSET, buttonSize,
                            buttonSize};
    draw_frame_button(surface, button, false);
    layout.systemMenuButton = offset(button, layout.rect);
    left = button.right() + FRAME_BUTTON_INSET;
  }
  if (dialog.frameFlags & FCF_MINBUTTON) {
    const ScreenRect button{bar.right() - FRAME_BUTTON_INSET - buttonSize,
                            bar.y + FRAME_BUTTON_INSET, buttonSize, buttonSize};
    draw_frame_button(surface, button, true);
    layout.minimizeButton = offset(button, layout.rect);
    right = button.x - FRAME_BUTTON_INSET;
  }
  const FontFace& face = dialog_font(Weight::Bold);
  const ScreenRect space{left, bar.y, right - left, bar.height};
  const int width = text_width(dialog.caption, face);
  // A caption wider than its space would get a negative margin; the max makes it start at the left
  // end of the space, so its beginning stays readable.
  draw_text(surface, space.x + std::max((space.width - width) / 2, 0),
            bar.y + (bar.height - line_height(face)) / 2, dialog.caption, face, scheme::TITLE_TEXT,
            space);
}

// Expects layout.rect to hold the window's place on the screen. The dialog's own drawing goes over
// the background and border but under the controls.
void draw_dialog(Framebuffer& screen, const Dialog& dialog, bool waiting, ViewState& view,
                 DialogPlace& layout) {
  WindowSurface surface(screen, layout.rect);
  surface.fill_top_down({0, 0, surface.width(), surface.height()}, scheme::DIALOG_BACKGROUND);
  if (has_dialog_border(dialog)) draw_dialog_border(surface);
  for (const DrawOp& op : dialog.drawing) paint_draw_op(op, surface);
  for (std::size_t i : painting_order(dialog)) {
    const Control& control = dialog.controls[i];
    ControlState state;
    state.focused = shows_focus(dialog, i, waiting);
    state.isDefault = is_default_button(dialog, control);
    // Without the NULLHANDLE test, a control that has no handle would look pressed whenever
    // nothing is pressed.
    state.pressed = view.pressed != NULLHANDLE && view.pressed == control.hwnd;
    const ScreenRect rect = control_rect(control, dialog.frame.cy);
    paint_control(surface, control, rect, state, view);
    // A combo box's rectangle can be taller than its field; only the field is recorded, so the
    // area below it does not count as part of the control.
    const ScreenRect hit =
        control.controlClass == ControlClass::ComboBox ? combo_field(rect) : rect;
    // Entries are added in painting order, which need not be the order of dialog.controls, so each
    // one carries its index there.
    layout.controls.push_back({i, offset(hit, layout.rect)});
  }
  // The title bar is a frame control: it stands over the dialog's items.
  if (dialog.frameFlags & FCF_TITLEBAR) draw_title_bar(surface, dialog, waiting, layout);
}

void draw_minimized(Framebuffer& screen, const Dialog& dialog, bool waiting, int slot,
                    DialogPlace& layout) {
  layout.minimized = true;
  // Slots run from the left: slot 2 starts at 8 + 2 * 96 = 200. This overwrites whatever place the
  // caller passed in.
  layout.rect = {MINIMIZED_MARGIN + slot * MINIMIZED_SLOT_WIDTH,
                 screen.height() - MINIMIZED_MARGIN - MINIMIZED_HEIGHT, MINIMIZED_SLOT_WIDTH,
                 MINIMIZED_HEIGHT};
  WindowSurface surface(screen, layout.rect);
  const int iconX = (MINIMIZED_SLOT_WIDTH - ICON_PIXELS) / 2;
  if (dialog.iconImage != nullptr)
    draw_icon(surface, *dialog.iconImage, iconX, 0);
  else {
    surface.fill_top_down({iconX, 0, ICON_PIXELS, ICON_PIXELS}, scheme::DIALOG_BACKGROUND);
    draw_edge(surface, {iconX, 0, ICON_PIXELS, ICON_PIXELS}, Relief::Raised, 2);
  }
  const FontFace& face = dialog_font();
  // The width is capped at the slot's, which keeps the caption's left edge from going negative and
  // the highlight inside the slot.
  const int width = std::min(text_width(dialog.caption, face), MINIMIZED_SLOT_WIDTH);
  const ScreenRect caption{(MINIMIZED_SLOT_WIDTH - width) / 2, ICON_PIXELS + ICON_CAPTION_GAP,
                           width, line_height(face)};
  if (waiting) surface.fill_top_down(caption, scheme::SELECTION);
  draw_text(surface, caption.x, caption.y, dialog.caption, face, scheme::SELECTION_TEXT,
            {0, 0, MINIMIZED_SLOT_WIDTH, MINIMIZED_HEIGHT});
}

// A folder: a yellow body with a tab, outlined.
void draw_folder_icon(WindowSurface& surface, int x, int y) {
  constexpr Rgb BODY = 0xffff00, EDGE = 0x808000;
  surface.fill_top_down({x + 2, y + 6, 12, 4}, BODY);
  draw_outline(surface, {x + 2, y + 6, 12, 4}, EDGE);
  // The body starts at row 9, the last row of the tab, so its top edge replaces the tab's lower
  // edge and the two shapes join.
  surface.fill_top_down({x + 2, y + 9, 28, 19}, BODY);
  draw_outline(surface, {x + 2, y + 9, 28, 19}, EDGE);
}

// The desktop's folders in a column at its top left, each an icon with its
// title below.
void draw_desktop_folders(Framebuffer& screen, const ViewState& view, ScreenLayout& layout) {
  const FontFace& face = dialog_font();
  // The surface spans the whole screen, so window and screen coordinates are the same here and the
  // folder places need no offset.
  WindowSurface surface(screen, {0, 0, screen.width(), screen.height()});
  int top = MINIMIZED_MARGIN;
  for (const std::string& title : view.desktopFolders) {
    const int left = MINIMIZED_MARGIN;
    draw_folder_icon(surface, left + (MINIMIZED_SLOT_WIDTH - ICON_PIXELS) / 2, top);
    // Three lines are reserved for every title, however short, so the folders stand at even
    // distances down the column.
    const ScreenRect area{left, top + ICON_PIXELS + ICON_CAPTION_GAP, MINIMIZED_SLOT_WIDTH,
                          3 * line_height(face)};
    int lineTop = area.y;
    for (const auto& line : wrap_text(title, MINIMIZED_SLOT_WIDTH, true, face)) {
      const int width = text_width(line, face);
      draw_text(surface, area.x + std::max((area.width - width) / 2, 0), lineTop, line, face,
                scheme::TITLE_TEXT, area);
      lineTop += line_height(face);
    }
    // One entry is added per folder, in the order of view.desktopFolders, so an index into one
    // list fits the other. The area covers both the icon and the title.
    layout.folders.push_back({left, top, MINIMIZED_SLOT_WIDTH, area.bottom() - top});
    top = area.bottom() + MINIMIZED_MARGIN;
  }
}

// An opened folder: a plain window right of the icons, behind the dialogs
// (they keep the input), with the folder's title in an inactive title bar
// and its objects' titles one a line.
void draw_folder_window(Framebuffer& screen, const ViewState& view, ScreenLayout& layout) {
  // An index past the end of the folder list is treated as no open folder, and layout.folderWindow
  // then keeps its default.
  if (!view.openFolder || *view.openFolder >= view.desktopFolders.size()) return;
  const std::size_t folder = *view.openFolder;
  // Static, so that `objects` can refer to it without a copy when folderContents has no entry for
  // this folder.
  static const std::vector<std::string> empty;
  const auto& objects = folder < view.folderContents.size() ? view.folderContents[folder] : empty;
  const FontFace& face = dialog_font();
  // An empty folder still gets the height of one line.
  const int lines = std::max(static_cast<int>(objects.size()), 1);
  // The icon column takes up columns 8 to 103, so with another margin the window starts at 2 * 8 +
  // 96 = 112.
  const ScreenRect place{2 * MINIMIZED_MARGIN + MINIMIZED_SLOT_WIDTH, MINIMIZED_MARGIN,
                         FOLDER_WINDOW_WIDTH,
                         FOLDER_TITLE_HEIGHT + 2 * FOLDER_TEXT_MARGIN + lines * list_item_height()};
  layout.folderWindow = place;
  WindowSurface surface(screen, place);
  const ScreenRect whole{0, 0, place.width, place.height};
  surface.fill_top_down(whole, scheme::FIELD);
  const ScreenRect bar{0, 0, place.width, FOLDER_TITLE_HEIGHT};
  surface.fill_top_down(bar, INACTIVE_TITLE);
  const std::string& title = view.desktopFolders[folder];
  const FontFace& bold = dialog_font(Weight::Bold);
  draw_text(surface, std::max((place.width - text_width(title, bold)) / 2, 0),
            (bar.height - line_height(bold)) / 2, title, bold, scheme::TITLE_TEXT, bar);
  const ScreenRect text{FOLDER_TEXT_MARGIN, FOLDER_TITLE_HEIGHT + FOLDER_TEXT_MARGIN,
                        place.width - 2 * FOLDER_TEXT_MARGIN,
                        place.height - FOLDER_TITLE_HEIGHT - 2 * FOLDER_TEXT_MARGIN};
  int lineTop = text.y;
  for (const std::string& object : objects) {
    draw_text(surface, text.x, lineTop, object, face, scheme::WINDOW_TEXT, text);
    lineTop += list_item_height();
  }
  // Drawn last, since the title bar and the background both reach to the window's edge and would
  // cover it.
  draw_outline(surface, whole, scheme::OUTLINE);
}

// Treats the last dialog placed in the layout as the top of the desktop's stack, so all the
// dialogs must have been drawn before. The popup opens directly below its anchor: the system menu
// button or the combo box's field.
void draw_popup(Framebuffer& screen, const Desktop& desktop, const ViewState& view,
                ScreenLayout& layout) {
  const Popup& popup = view.popup;
  if (popup.kind == PopupKind::None || layout.dialogs.empty() || desktop.stack.empty()) return;
  const Dialog& dialog = *desktop.stack.back();
  const DialogPlace& place = layout.dialogs.back();
  const std::vector<MenuLine> lines = menu_lines(dialog, popup);
  ScreenRect anchor;
  if (popup.kind == PopupKind::SystemMenu) {
    // A dialog without a system menu button anchors the menu at its top left corner instead.
    anchor = place.systemMenuButton.value_or(ScreenRect{place.rect.x, place.rect.y, 1, 1});
    // Keeps the button's width out of the menu's; a combo box's anchor keeps its width, so its
    // list is at least as wide as the field.
    anchor.width = 0;
  } else {
    for (const Control& control : dialog.controls) {
      if (control.hwnd != popup.owner) continue;
      anchor = offset(combo_field(control_rect(control, dialog.frame.cy)), place.rect);
    }
  }
  const FontFace& face = dialog_font();
  int width = std::max(anchor.width, MENU_MIN_WIDTH);
  for (const auto& line : lines)
    width = std::max(width, text_width(line.text, face) + 2 * MENU_TEXT_MARGIN);
  // Passes on how many whole rows fit between the anchor and the bottom of the screen. With 480
  // screen rows and an anchor ending at 300, 480 - 300 - 4 = 176 pixels are left for them.
  const int shown = menu_rows(
      lines.size(), (screen.height() - anchor.bottom() - 2 * MENU_EDGE) / MENU_ITEM_HEIGHT);
  const ScreenRect outer{anchor.x, anchor.bottom(), width + 2 * MENU_EDGE,
                         shown * MENU_ITEM_HEIGHT + 2 * MENU_EDGE};
  // The popup may reach beyond its dialog, so it is painted on a surface as large as the screen;
  // the dialog's own surface would cut it off.
  WindowSurface surface(screen, {0, 0, screen.width(), screen.height()});
  const bool menu = popup.kind == PopupKind::SystemMenu;
  surface.fill_top_down(outer, menu ? scheme::BUTTON_FACE : scheme::FIELD);
  if (menu)
    draw_edge(surface, outer, Relief::Raised, MENU_EDGE);
  else
    draw_outline(surface, outer, scheme::OUTLINE);
  const ScreenRect items = inset(outer, MENU_EDGE);
  // The first line shown is worked out anew from the selection at each painting; no scroll
  // position is stored for it here.
  const std::size_t first = first_shown_line(popup.selected, static_cast<std::size_t>(shown));
  for (int r = 0; r < shown; ++r) {
    const std::size_t index = first + static_cast<std::size_t>(r);
    if (index >= lines.size()) break;
    const ScreenRect line{items.x, items.y + r * MENU_ITEM_HEIGHT, items.width, MENU_ITEM_HEIGHT};
    const MenuLine& item = lines[index];
    const bool selected = index == popup.selected;
    if (selected) surface.fill_top_down(line, scheme::SELECTION);
    // Disabled is tested first, so a selected line that is disabled keeps its grey text on the
    // selection bar.
    const Rgb colour = !item.enabled ? scheme::DISABLED_TEXT
                       : selected    ? scheme::SELECTION_TEXT
                                     : scheme::WINDOW_TEXT;
    const int x = line.x + MENU_TEXT_MARGIN;
    const int top = line.y + (MENU_ITEM_HEIGHT - line_height(face)) / 2;
    draw_text(surface, x, top, item.text, face, colour, line);
    // A mnemonic index at or past the end of the text means that no letter is underlined.
    if (item.mnemonic < item.text.size()) {
      // The underline spans the letter's advance less one pixel: with advances of 10 before the
      // letter and 17 after it, it starts at x + 10 and is 6 pixels wide. It lies in the first row
      // below the baseline.
      const int from = x + text_advance(item.text, item.mnemonic, face);
      const int to = x + text_advance(item.text, item.mnemonic + 1, face) - 1;
      surface.fill_top_down({from, top + face.ascent, to - from, 1}, colour);
    }
  }
  // Records the area inside the edges, so row r starts exactly r * MENU_ITEM_HEIGHT below its top.
  layout.popup = PopupPlace{items, MENU_ITEM_HEIGHT};
}

}  // namespace

// Control rectangles count upwards from the window's lower edge. In a window 200 high, y = 10 and
// cy = 20 give a top row of 200 - 30 = 170.
ScreenRect control_rect(const Control& control, LONG windowHeight) {
  const Rect& r = control.rect;
  return {static_cast<int>(r.x), static_cast<int>(windowHeight - (r.y + r.cy)),
          static_cast<int>(r.cx), static_cast<int>(r.cy)};
}

int list_item_height() { return line_height(dialog_font()) + LIST_ITEM_SPACING; }

// Works out all the parts of a list box from its rectangle, items and scroll state, in the
// coordinates of `rect`. Nothing is painted or changed, so equal input gives equal parts.
ListParts list_parts(const Control& control, const ScreenRect& rect, const ListScroll& scroll) {
  ListParts parts;
  parts.itemHeight = list_item_height();
  const ScreenRect inner = inset(rect, LIST_EDGE);
  parts.horizontal = (control.style & LS_HORZSCROLL) != 0;
  const int barHeight = parts.horizontal ? SCROLL_BAR_SIZE : 0;
  // The vertical bar's width is taken off even when all the items fit; the horizontal bar takes
  // space only with LS_HORZSCROLL.
  parts.text = {inner.x, inner.y, inner.width - SCROLL_BAR_SIZE, inner.height - barHeight};
  parts.rows = std::max(parts.text.height / parts.itemHeight, 0);
  const int barX = parts.text.right();
  parts.upArrow = {barX, inner.y, SCROLL_BAR_SIZE, SCROLL_BAR_SIZE};
  parts.downArrow = {barX, parts.text.bottom() - SCROLL_BAR_SIZE, SCROLL_BAR_SIZE, SCROLL_BAR_SIZE};
  parts.verticalTrack = {barX, parts.upArrow.bottom(), SCROLL_BAR_SIZE,
                         std::max(parts.downArrow.y - parts.upArrow.bottom(), 0)};
  const std::size_t total = control.items.size();
  // At least one row is assumed for the thumb, even in a list too low to show any, although
  // parts.rows itself may be 0.
  const auto rows = static_cast<std::size_t>(std::max(parts.rows, 1));
  const int track = parts.verticalTrack.height;
  if (total > rows) {
    // The thumb's share of the track is the share of items in view: a track of 100 with 10 of 40
    // items shown gives 25. The lower bound is itself limited to the track, because std::clamp
    // requires its bounds in order.
    const int thumb =
        std::clamp(static_cast<int>(static_cast<long>(track) * static_cast<long>(rows) /
                                    static_cast<long>(total)),
                   std::min(MIN_THUMB, track), track);
    const std::size_t last = total - rows;
    // `last` is the greatest top item and above 0 here, as total > rows. With 40 items, 10 rows, a
    // track of 100 and a thumb of 25, top = 15 gives 75 * 15 / 30 = 37. A top past the end is held
    // at `last`.
    const int position =
        static_cast<int>(static_cast<long>(track - thumb) *
                         static_cast<long>(std::min(scroll.top, last)) / static_cast<long>(last));
    parts.verticalThumb = {barX, parts.verticalTrack.y + position, SCROLL_BAR_SIZE, thumb};
  } else {
    // With nothing to scroll, the thumb fills the whole track.
    parts.verticalThumb = {barX, parts.verticalTrack.y, SCROLL_BAR_SIZE, track};
  }
  for (const auto& item : control.items)
    parts.longest = std::max(parts.longest, text_width(item, dialog_font()));
  // How far the text can move sideways: a longest line of 196 with 2 pixels of margin on either
  // side, in a text area of 150, gives 50.
  parts.lastOffset = std::max(parts.longest + 2 * LIST_TEXT_MARGIN - parts.text.width, 0);
  if (parts.horizontal) {
    const int barY = parts.text.bottom();
    parts.leftArrow = {inner.x, barY, SCROLL_BAR_SIZE, SCROLL_BAR_SIZE};
    parts.rightArrow = {parts.text.right() - SCROLL_BAR_SIZE, barY, SCROLL_BAR_SIZE,
                        SCROLL_BAR_SIZE};
    parts.horizontalTrack = {parts.leftArrow.right(), barY,
                             std::max(parts.rightArrow.x - parts.leftArrow.right(), 0),
                             SCROLL_BAR_SIZE};
    const int width = parts.horizontalTrack.width;
    const int content = parts.longest + 2 * LIST_TEXT_MARGIN;
    // This test also keeps `last` above 0 for the division below. For a content of 200, a text
    // area of 150 and a track of 120, the thumb is 90, and an offset of 25 puts it 30 * 25 / 50 =
    // 15 pixels along.
    if (content > parts.text.width) {
      const int thumb =
          std::clamp(width * parts.text.width / content, std::min(MIN_THUMB, width), width);
      const int last = content - parts.text.width;
      const int position = (width - thumb) * std::clamp(scroll.offset, 0, last) / last;
      parts.horizontalThumb = {parts.horizontalTrack.x + position, barY, thumb, SCROLL_BAR_SIZE};
    } else {
      parts.horizontalThumb = parts.horizontalTrack;
    }
  }
  return parts;
}

// Only the top of the rectangle is the field; a control lower than 20 pixels is used whole.
ScreenRect combo_field(const ScreenRect& rect) {
  return {rect.x, rect.y, rect.width, std::min(COMBO_FIELD_HEIGHT, rect.height)};
}

ScreenLayout render_screen(const Desktop& desktop, ViewState& view, Framebuffer& screen) {
  ScreenLayout layout;
  screen.fill({0, 0, screen.width(), screen.height()}, scheme::DESKTOP);
  draw_desktop_folders(screen, view, layout);
  draw_folder_window(screen, view, layout);
  for (const StackedDialog& entry : stacked_dialogs(desktop)) {
    const Dialog& dialog = *entry.dialog;
    DialogPlace place;
    place.hwnd = dialog.hwnd;
    if (entry.minimizedSlot) {
      draw_minimized(screen, dialog, entry.waiting, *entry.minimizedSlot, place);
    } else {
      // A normal dialog's place is set before drawing, because draw_dialog builds its surface from
      // it; draw_minimized derives its own from the slot.
      place.rect = window_place(dialog, screen.height());
      draw_dialog(screen, dialog, entry.waiting, view, place);
    }
    layout.dialogs.push_back(place);
  }
  draw_popup(screen, desktop, view, layout);
  return layout;
}

// Entry fields: the sunken edge and the text margin stand before the text.
constexpr int FIELD_TEXT_INSET = 4;
constexpr int SIDEWAYS_STEP = 16;  // pixels an arrow of a horizontal scroll bar scrolls

PixelMetrics::PixelMetrics() {
  sidewaysStep = SIDEWAYS_STEP;
  fieldTextInset = FIELD_TEXT_INSET;
  movesDialogs = true;
  restoreWithOneClick = false;
}

ListParts PixelMetrics::list_parts(const Control& list, const ScreenRect& rect,
                                   const ListScroll& scroll) const {
  // The `render::` is needed: the bare name would find this member and call itself without end.
  return render::list_parts(list, rect, scroll);
}

std::size_t PixelMetrics::caret_at(const Control& field, int pen) const {
  // Uses the default dialog font, so a field's text has to be painted in that font for the index
  // to match what is seen.
  return text_index_at(field.text, pen, dialog_font());
}

}  // namespace korvi::platform::render

// Paints the whole emulated screen from the window services' desktop: the
// desktop behind, every dialog of the modal stack at its place (bottom
// first), each with its own drawing, its frame (dialog border, title bar with
// system-menu and minimize buttons) and its controls, minimized dialogs as
// icons on the desktop, and an open menu or drop-down list on top.
//
// A dialog's window pixel (x, y), origin at its lower left, is screen pixel
// (frame.x + x, screenHeight - 1 - (frame.y + y)) with rows from the top.
// Controls are laid out in rows from the window's top (layout rectangles
// below); the dialog's own drawing (boxes, lines, borders) is painted first,
// in the order it was made since its last repaint, so a shorter bar drawn
// over a longer one leaves the longer one showing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/window_model.h"
#include "platform/render/framebuffer.h"
#include "platform/render/view_state.h"

namespace korvi::platform::render {

inline constexpr int SCROLL_BAR_SIZE = 16;
inline constexpr int MENU_ITEM_HEIGHT = 16;
inline constexpr int ICON_PIXELS = 32;

// Where a dialog stands on the screen and where its frame's buttons are
// (screen pixels, rows from the top).
struct DialogLayout {
  HWND hwnd = NULLHANDLE;
  PixelRect window;
  bool minimized = false;  // window is then the icon with its caption
  std::optional<PixelRect> titleBar;
  std::optional<PixelRect> systemMenuButton;
  std::optional<PixelRect> minimizeButton;
};

struct ScreenLayout {
  std::vector<DialogLayout> dialogs;      // as Desktop::stack
  std::optional<PixelRect> popup;         // the open menu's or list's lines, MENU_ITEM_HEIGHT each
  std::vector<PixelRect> folders;         // each desktop folder's icon and title
  std::optional<PixelRect> folderWindow;  // the open folder's window
};

// A control's rectangle in its window, rows from the window's top.
PixelRect control_rect(const Control& control, LONG windowHeight);

// The parts of a list box, in the same coordinates as its control_rect.
struct ListParts {
  PixelRect text;  // where the lines stand
  int rows = 0;    // lines that fit
  PixelRect upArrow, downArrow, verticalTrack, verticalThumb;
  bool horizontal = false;
  PixelRect leftArrow, rightArrow, horizontalTrack, horizontalThumb;
  int longest = 0;  // the widest line, pixels
};
ListParts list_parts(const Control& control, const PixelRect& rect, const ListScroll& scroll);
// How far a list scrolls sideways: until the end of its widest line, margins
// included, meets the right of the text area; 0 when every line fits.
int last_sideways_offset(const ListParts& parts);
int list_item_height();

// The closed drop-down list's field (the top of a combination box's rectangle).
PixelRect combo_field(const PixelRect& rect);

// Paints the screen (the framebuffer's size is the screen's) and says where
// things stand.
ScreenLayout render_screen(const Desktop& desktop, ViewState& view, Framebuffer& screen);

}  // namespace korvi::platform::render

/*
 * Turns each input into one Action for the window services, and changes the view state where a
 * press scrolls, opens or holds something. PointerMapping::map is the way in: a move or thumb drag
 * in progress takes the input first, then come releases, presses and the wheel, and what is left
 * goes to the key mapping. The dialog passed in must be the one the layout places last, because
 * the places' indexes are used on its controls. DialogOnScreen gives keys and pointer the same
 * list geometry.
 */
#include "platform/presentation/pointer_mapping.h"

#include <algorithm>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/presentation/scroll_position.h"

namespace korvi::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long WHEEL_LINES = 3;
constexpr LONG MOVE_STEP = 8;  // pixels an arrow key moves a dialog

// Begins a move by recording where the dialog and the pointer stand now; nothing moves until a
// later input reaches track(). The start position also serves Esc, which puts the dialog back
// there. A minimized dialog is not moved, and the tracking state is then left as it was.
Action start_move(const Dialog& dialog, ViewState& view, TrackKind kind, const Key& key) {
  if (dialog.minimized) return Action::none();
  view.tracking = Tracking{};
  view.tracking.kind = kind;
  view.tracking.hwnd = dialog.hwnd;
  view.tracking.startX = dialog.frame.x;
  view.tracking.startY = dialog.frame.y;
  view.tracking.anchorX = key.x;
  view.tracking.anchorY = key.y;
  return Action::none();
}

// Works by address, so `control` must be a reference into this dialog's own controls, not a copy.
std::size_t index_of(const Dialog& dialog, const Control& control) {
  return static_cast<std::size_t>(&control - dialog.controls.data());
}

// Scrolling touches only the view state, so the window services get nothing to do.
Action scroll_list(const Control& list, ListScroll& scroll, int rows, long lines) {
  scroll_lines(list, scroll.top, rows, lines);
  return Action::none();
}

// Scrolls the list box under the pointer or, when there is none there, the one with the focus.
Action wheel(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
             DialogOnScreen& screen, ViewState& view) {
  if (layout.dialogs.empty() || layout.dialogs.back().minimized) return Action::none();
  const long lines = key.kind == KeyKind::WheelUp ? -WHEEL_LINES : WHEEL_LINES;
  const Control* target = nullptr;
  for (const ControlPlace& place : layout.dialogs.back().controls) {
    const Control& control = dialog.controls[place.index];
    if (control.controlClass != ControlClass::ListBox) continue;
    // The focused list is taken only while there is no target yet, whereas a list under the
    // pointer replaces an earlier choice. The result is therefore the same whichever of the two
    // comes first in the layout.
    if (place.rect.contains(key.x, key.y) || (!target && place.index == dialog.focus))
      target = &control;
  }
  if (!target) return Action::none();
  return scroll_list(*target, view.lists[target->hwnd], screen.list_rows(*target), lines);
}

// Finds the list again by its handle on each input, since the dialog may have changed since the
// thumb was taken; null when it has no such list box.
const Control* tracked_list(const Dialog& dialog, HWND hwnd) {
  for (const Control& control : dialog.controls)
    if (control.hwnd == hwnd && control.controlClass == ControlClass::ListBox) return &control;
  return nullptr;
}

// Where a thumb `moved` units from where it stood at `start` (of `last`)
// leaves the list: the thumb follows the pointer along the track, the list
// the thumb, rounded to the nearest line or unit.
long thumb_position(long start, long last, long span, long moved) {
  // With no lines to scroll or no room for the thumb to travel there is nothing to scale, and the
  // divisions below would be by zero.
  if (last <= 0 || span <= 0) return start;
  const long from = span * std::min(start, last) / last;
  const long to = std::clamp(from + moved, 0L, span);
  return (to * last + span / 2) / span;
}

// Computes the position anew from where the drag began, not from the previous motion, so rounding
// errors do not add up. A release ends the drag but still applies its own position.
Action drag_thumb(const Key& key, const Dialog& dialog, DialogOnScreen& screen, ViewState& view) {
  // A copy, because the release clears the view's record before the start values are used.
  const Tracking tracking = view.tracking;
  if (key.kind == KeyKind::MouseRelease) view.tracking = Tracking{};
  const Control* list = tracked_list(dialog, tracking.hwnd);
  if (list == nullptr) return Action::none();
  ListScroll& scroll = view.lists[list->hwnd];
  const ListParts parts = screen.list_parts(*list);
  if (tracking.kind == TrackKind::VerticalThumb) {
    const auto last = static_cast<long>(last_top_line(list->items.size(), parts.rows));
    // The thumb's travel is the track less the thumb itself; a thumb that fills the track has
    // none, and the list stays where it started.
    scroll.top = static_cast<std::size_t>(thumb_position(
        static_cast<long>(tracking.startTop), last,
        parts.verticalTrack.height - parts.verticalThumb.height, key.y - tracking.anchorY));
  } else {
    scroll.offset = static_cast<int>(thumb_position(
        tracking.startOffset, parts.lastOffset,
        parts.horizontalTrack.width - parts.horizontalThumb.width, key.x - tracking.anchorX));
  }
  return Action::none();
}

// Each arrow steps from the dialog's present frame, so repeated keys add up as the moves are
// carried out. Up adds to y because the screen's y grows upwards. Enter or a press ends the move
// where the dialog stands; other keys are swallowed and the move goes on.
Action move_by_keys(const Key& key, const Dialog& dialog, ViewState& view) {
  const LONG x = dialog.frame.x, y = dialog.frame.y;
  switch (key.kind) {
    case KeyKind::Up: return Action::move(dialog, x, y + MOVE_STEP);
    case KeyKind::Down: return Action::move(dialog, x, y - MOVE_STEP);
    case KeyKind::Left: return Action::move(dialog, x - MOVE_STEP, y);
    case KeyKind::Right: return Action::move(dialog, x + MOVE_STEP, y);
    case KeyKind::Enter:
    case KeyKind::MousePress: view.tracking = Tracking{}; return Action::none();
    default: return Action::none();
  }
}

// A key or the pointer while the user moves the dialog or drags a thumb; Esc
// puts a moved dialog back where it stood.
Action track(const Key& key, const Dialog& dialog, DialogOnScreen& screen, ViewState& view) {
  // A copy, since the start position is still needed after the view's tracking is cleared.
  const Tracking tracking = view.tracking;
  // Only moves are undone by Esc. During a thumb drag it falls through to the switch, which
  // ignores it, and the drag continues.
  if (key.kind == KeyKind::Escape &&
      (tracking.kind == TrackKind::MoveByKeys || tracking.kind == TrackKind::MoveByDrag)) {
    view.tracking = Tracking{};
    return Action::move(dialog, tracking.startX, tracking.startY);
  }
  const bool dragging = key.kind == KeyKind::MouseMotion || key.kind == KeyKind::MouseRelease;
  switch (tracking.kind) {
    case TrackKind::MoveByKeys: return move_by_keys(key, dialog, view);
    case TrackKind::MoveByDrag:
      if (!dragging) return Action::none();
      // The release clears the tracking and still returns a last move. If the pointer is 10 right
      // of and 10 below its anchor, the dialog goes to startX + 10, startY - 10.
      if (key.kind == KeyKind::MouseRelease) view.tracking = Tracking{};
      // Host rows run down, the screen's y up.
      return Action::move(dialog, tracking.startX + (key.x - tracking.anchorX),
                          tracking.startY - (key.y - tracking.anchorY));
    case TrackKind::VerticalThumb:
    case TrackKind::HorizontalThumb:
      return dragging ? drag_thumb(key, dialog, screen, view) : Action::none();
    case TrackKind::None: break;
  }
  return Action::none();
}

// Whether the recorded tracking still applies to the dialog that waits now. A move needs the same
// dialog, not minimized; a thumb drag needs its list box to be in this dialog. Otherwise map()
// drops the record and handles the input as usual.
bool tracking_for(const ViewState& view, const Dialog& dialog) {
  const Tracking& tracking = view.tracking;
  switch (tracking.kind) {
    case TrackKind::None: return false;
    case TrackKind::MoveByKeys:
    case TrackKind::MoveByDrag: return tracking.hwnd == dialog.hwnd && !dialog.minimized;
    default: return tracked_list(dialog, tracking.hwnd) != nullptr;
  }
}

// Whether a click falls on the desktop itself, under no dialog.
bool on_desktop(const Key& key, const ScreenLayout& layout) {
  return std::none_of(
      layout.dialogs.begin(), layout.dialogs.end(),
      [&key](const DialogPlace& place) { return place.rect.contains(key.x, key.y); });
}

// A press outside the popup's lines closes it and does nothing else, so the control beneath is not
// clicked by the same press.
Action popup_click(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                   ViewState& view, const KeyMapping& keys, KeyScreen& screen) {
  if (!layout.popup || !layout.popup->lines.contains(key.x, key.y)) {
    view.popup = Popup{};
    return Action::none();
  }
  const PopupPlace& popup = *layout.popup;
  const int shown = popup.lines.height / popup.itemHeight;
  // A popup may show only part of its lines, so the row clicked is counted from the first one
  // shown. With first 5, rows 16 high and a click 40 below the top, the line is 5 + 40 / 16 = 7.
  const std::size_t first = first_shown_line(view.popup.selected, static_cast<std::size_t>(shown));
  return keys.choose_popup_line(
      dialog, view.popup,
      first + static_cast<std::size_t>((key.y - popup.lines.y) / popup.itemHeight), screen);
}

// The push button held down is pushed when the pointer button comes up over it.
Action release(const Key& key, const Dialog& dialog, const ScreenLayout& layout, ViewState& view,
               const KeyMapping& keys) {
  const HWND held = view.pressed;
  // Cleared before any test, so that a release ends the hold wherever it happens and a later one
  // cannot push the button.
  view.pressed = NULLHANDLE;
  if (held == NULLHANDLE || layout.dialogs.empty()) return Action::none();
  for (const ControlPlace& place : layout.dialogs.back().controls) {
    const Control& control = dialog.controls[place.index];
    if (control.hwnd != held) continue;
    // Asked again here because the button may have been disabled or hidden since the press.
    if (!place.rect.contains(key.x, key.y) || !pushable(control)) return Action::none();
    return keys.press(control.id);
  }
  return Action::none();
}

// scroll_sideways takes a flag for left, hence the negation.
Action sideways(DialogOnScreen& screen, const Control& list, bool right) {
  screen.scroll_sideways(list, !right);
  return Action::none();
}

Action sideways_by(DialogOnScreen& screen, const Control& list, int by) {
  screen.scroll_sideways_by(list, by);
  return Action::none();
}

}  // namespace

const ControlPlace* waiting_control_place(const ScreenLayout& layout, std::size_t index) {
  if (layout.dialogs.empty()) return nullptr;
  for (const ControlPlace& place : layout.dialogs.back().controls)
    if (place.index == index) return &place;
  return nullptr;
}

// A list that the layout does not place gets empty parts: no rows, and a last offset of 0.
ListParts DialogOnScreen::list_parts(const Control& list) {
  const ControlPlace* place = waiting_control_place(layout_, index_of(dialog_, list));
  if (place == nullptr) return ListParts{};
  return metrics_.list_parts(list, place->rect, view_.lists[list.hwnd]);
}

std::size_t& DialogOnScreen::list_top(const Control& list) { return view_.lists[list.hwnd].top; }

// Never less than 1, even for empty parts, so that paging always advances by a line.
int DialogOnScreen::list_rows(const Control& list) { return std::max(list_parts(list).rows, 1); }

void DialogOnScreen::scroll_sideways_by(const Control& list, int by) {
  const ListParts parts = list_parts(list);
  int& offset = view_.lists[list.hwnd].offset;
  // Stops at both ends: from offset 45 with a last offset of 50, a step of 10 gives 50. For a list
  // without a place the offset returns to 0.
  offset = std::clamp(offset + by, 0, parts.lastOffset);
}

void DialogOnScreen::scroll_sideways(const Control& list, bool left) {
  scroll_sideways_by(list, left ? -metrics_.sidewaysStep : metrics_.sidewaysStep);
}

Action DialogOnScreen::move_dialog(const Dialog& dialog) {
  if (!metrics_.movesDialogs) return Action::none();
  // The empty Key leaves the anchor at 0, which does no harm because moving by keys never reads
  // it.
  return start_move(dialog, view_, TrackKind::MoveByKeys, Key{});
}

// Tests the list's parts in turn: vertical arrows, thumb and track, then the horizontal ones, then
// the lines. Scrolling and taking a thumb change only the view and return none; a click on a line
// returns a selection or, on a double click in the directory list, opens the directory.
Action PointerMapping::click_list(const Key& key, const Dialog& dialog, const ControlPlace& place,
                                  DialogOnScreen& screen, ViewState& view, Clock::time_point now) {
  const Control& list = dialog.controls[place.index];
  ListScroll& scroll = view.lists[list.hwnd];
  const ListParts p = screen.list_parts(list);
  const int rows = std::max(p.rows, 1);
  if (p.upArrow.contains(key.x, key.y)) return scroll_list(list, scroll, rows, -1);
  if (p.downArrow.contains(key.x, key.y)) return scroll_list(list, scroll, rows, 1);
  // Records both scroll positions and the pointer, from which drag_thumb computes every later
  // position.
  const auto hold_thumb = [&](TrackKind kind) {
    view.tracking = Tracking{};
    view.tracking.kind = kind;
    view.tracking.hwnd = list.hwnd;
    view.tracking.anchorX = key.x;
    view.tracking.anchorY = key.y;
    view.tracking.startTop = scroll.top;
    view.tracking.startOffset = scroll.offset;
    return Action::none();
  };
  // The thumb is tested before the track that it stands on, otherwise a press on it would count as
  // a press on the track. When all lines fit, there is nothing to drag and the press goes on to
  // the track test.
  if (list.items.size() > static_cast<std::size_t>(rows) && p.verticalThumb.contains(key.x, key.y))
    return hold_thumb(TrackKind::VerticalThumb);
  // Above the thumb goes a page up, below it a page down; level with the thumb the list stays.
  if (p.verticalTrack.contains(key.x, key.y))
    return scroll_list(list, scroll, rows,
                       key.y < p.verticalThumb.y           ? -rows
                       : key.y >= p.verticalThumb.bottom() ? rows
                                                           : 0);
  if (p.horizontal) {
    if (p.leftArrow.contains(key.x, key.y)) return sideways(screen, list, false);
    if (p.rightArrow.contains(key.x, key.y)) return sideways(screen, list, true);
    if (p.horizontalThumb.width < p.horizontalTrack.width &&
        p.horizontalThumb.contains(key.x, key.y))
      return hold_thumb(TrackKind::HorizontalThumb);
    if (p.horizontalTrack.contains(key.x, key.y))
      return sideways_by(screen, list, key.x < p.horizontalThumb.x ? -p.text.width : p.text.width);
  }
  if (!p.text.contains(key.x, key.y)) return Action::none();
  const std::size_t line = scroll.top + static_cast<std::size_t>((key.y - p.text.y) / p.itemHeight);
  // The blank space below the last item selects nothing and only brings the focus to the list.
  if (line >= list.items.size())
    return dialog.focus == place.index ? Action::none() : Action::focus(dialog, place.index);
  // The press is reported first, so that clicks on lines of other lists are counted too; with the
  // operands swapped, the double click detection would hear only of the directory list.
  if (doubleClick_.press(list.hwnd, line, now) &&
      is_file_dialog_list(dialog, list, DID_DIRECTORY_LB))
    return keys_.open_directory(list, line);
  return Action::select(list, line);
}

// A click on the open folder's window closes it; a double click on a
// folder's icon opens its window.
Action PointerMapping::desktop_press(const Key& key, ViewState& view, const ScreenLayout& layout,
                                     Clock::time_point now) {
  // The open window is tested before the icons, so a click on it does not reach an icon at the
  // same spot.
  if (layout.folderWindow && layout.folderWindow->contains(key.x, key.y)) {
    view.openFolder.reset();
    return Action::none();
  }
  for (std::size_t i = 0; i < layout.folders.size(); ++i) {
    if (!layout.folders[i].contains(key.x, key.y)) continue;
    // Folders have no window handle; the null handle with the folder's index tells their clicks
    // apart.
    if (doubleClick_.press(NULLHANDLE, i, now)) view.openFolder = i;
    return Action::none();
  }
  return Action::none();
}

// Finds what the press hit in the waiting dialog, from its title bar parts to its controls. A
// press on a dialog lower in the stack is not on the desktop and, unless the waiting dialog is
// there too, does nothing.
Action PointerMapping::mouse_press(const Key& key, const Dialog& dialog, DialogOnScreen& screen,
                                   const ScreenLayout& layout, ViewState& view,
                                   const Metrics& metrics, Clock::time_point now) {
  if (layout.dialogs.empty()) return Action::none();
  const DialogPlace& place = layout.dialogs.back();
  if (on_desktop(key, layout)) return desktop_press(key, view, layout, now);
  if (place.minimized) {
    if (!place.rect.contains(key.x, key.y)) return Action::none();
    const bool restore = metrics.restoreWithOneClick || doubleClick_.press(dialog.hwnd, 0, now);
    return restore ? keys_.system_command(SC_RESTORE) : Action::none();
  }
  // Both buttons are tested before the title bar, so that a press on them does not start a drag
  // where they overlap it.
  if (place.systemMenuButton && place.systemMenuButton->contains(key.x, key.y))
    return open_system_menu(dialog, view.popup);
  if (place.minimizeButton && place.minimizeButton->contains(key.x, key.y))
    return keys_.system_command(SC_MINIMIZE);
  if (metrics.movesDialogs && place.titleBar && place.titleBar->contains(key.x, key.y))
    return start_move(dialog, view, TrackKind::MoveByDrag, key);
  // Runs backwards, so that where places overlap the later one in the layout gets the click.
  for (auto it = place.controls.rbegin(); it != place.controls.rend(); ++it) {
    if (!it->rect.contains(key.x, key.y)) continue;
    const Control& control = dialog.controls[it->index];
    switch (control.controlClass) {
      case ControlClass::PushButton:
        if (!pushable(control)) return Action::refuse();
        view.pressed = control.hwnd;  // pushed when the button is let go over it
        return Action::none();
      case ControlClass::EntryField: {
        if (!control.enabled) return Action::refuse();
        // The first click only brings the focus; the caret is set by a click in a field that
        // already has it.
        if (dialog.focus != it->index) return Action::focus(dialog, it->index);
        // From screen to text position: a click at 120 in a field at 100, with an inset of 4 and
        // scrolled by 30, gives 120 - 100 - 4 + 30 = 46. The text is handed back unchanged, as
        // only the caret moves.
        const int pen =
            key.x - it->rect.x - metrics.fieldTextInset + view.entryScroll[control.hwnd];
        return Action::edit(control, control.text, metrics.caret_at(control, pen));
      }
      case ControlClass::ListBox: {
        if (!control.enabled) return Action::refuse();
        // Focus first; the same click also picks the line, as a person expects.
        Action pick = click_list(key, dialog, *it, screen, view, now);
        // One input yields one Action, so a selection or an event goes out instead of the focus.
        // After a scroll or a thumb press, which need no Action, the focus is sent, and the change
        // to the view stands.
        if (dialog.focus != it->index && pick.kind != ActionKind::Select &&
            pick.kind != ActionKind::Event)
          return Action::focus(dialog, it->index);
        return pick;
      }
      case ControlClass::ComboBox:
        if (!control.enabled) return Action::refuse();
        return open_drop_down(control, view.popup);
      default: continue;  // statics let the click through
    }
  }
  return Action::none();
}

// The order of the tests matters. Resize and redraw come first, so they work during a drag and on
// a screen that is too small, and they leave the tracking in place. Tracking comes before the
// popup and the controls, so they do not see the inputs of a drag.
Action PointerMapping::map(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                           ViewState& view, const Metrics& metrics, Clock::time_point now) {
  if (key.kind == KeyKind::Resize || key.kind == KeyKind::Redraw) return Action::redraw();
  if (key.kind == KeyKind::None || key.kind == KeyKind::Ignored) return Action::none();
  // Nothing acts on a dialog that the person cannot see.
  if (layout.tooSmall) return Action::refuse();
  DialogOnScreen screen(dialog, layout, view, metrics);
  if (view.tracking.kind != TrackKind::None) {
    // Closing is let through even during a drag, which it ends.
    if (tracking_for(view, dialog) && key.kind != KeyKind::Close)
      return track(key, dialog, screen, view);
    view.tracking = Tracking{};
  }
  if (key.kind == KeyKind::MouseMotion) return Action::none();
  if (key.kind == KeyKind::MouseRelease) return release(key, dialog, layout, view, keys_);
  if (key.kind == KeyKind::Close) {
    // The popup is closed first, so it does not stay open over a dialog that is being closed.
    view.popup = Popup{};
    return keys_.choose_command(dialog, SC_CLOSE);
  }
  if (key.kind == KeyKind::MousePress) {
    if (view.popup.kind != PopupKind::None)
      return popup_click(key, dialog, layout, view, keys_, screen);
    return mouse_press(key, dialog, screen, layout, view, metrics, now);
  }
  // With a popup open the wheel does not scroll the lists behind it; the key mapping gets it
  // instead.
  if ((key.kind == KeyKind::WheelUp || key.kind == KeyKind::WheelDown) &&
      view.popup.kind == PopupKind::None)
    return wheel(key, dialog, layout, screen, view);
  return keys_.map(key, dialog, view.popup, screen);
}

}  // namespace korvi::platform

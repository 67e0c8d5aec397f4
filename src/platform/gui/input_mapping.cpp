/*
 * Turns one key or mouse event into an Action for the waiting dialog, and keeps what lasts between
 * events (held button, drag, open popup, scroll positions) in the caller's ViewState.
 * InputMapping::map is the way in: a drag in progress sees the event first, then button release
 * and Close, then an open popup, then the controls under the pointer, and what is left goes to the
 * KeyMapping that the screens share. Scrolling changes ViewState directly and returns no action,
 * while moves, focus, edits and selections go back as Actions. The last dialog in the layout is
 * taken to be the waiting one.
 */
#include "platform/gui/input_mapping.h"

#include <algorithm>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/presentation/paint_order.h"
#include "platform/presentation/scroll_position.h"
#include "platform/render/text_painter.h"

namespace korvi::platform::gui {
namespace {

using render::PixelRect;
using render::Popup;
using render::PopupKind;
using render::ViewState;
using Clock = std::chrono::steady_clock;

constexpr long WHEEL_LINES = 3;
constexpr int HORIZONTAL_STEP = 16;  // pixels a click on a sideways arrow scrolls
constexpr LONG MOVE_STEP = 8;        // pixels an arrow key moves a dialog

// Records where the dialog and the pointer stand at the start, so that track can work out a drag
// from these two points and Esc can restore the frame. A minimized dialog starts no move, and any
// earlier tracking is left as it was.
Action start_move(const Dialog& dialog, ViewState& view, render::TrackKind kind, const Key& key) {
  if (dialog.minimized) return Action::none();
  view.tracking = render::Tracking{};
  view.tracking.kind = kind;
  view.tracking.hwnd = dialog.hwnd;
  view.tracking.startX = dialog.frame.x;
  view.tracking.startY = dialog.frame.y;
  view.tracking.anchorX = key.x;
  view.tracking.anchorY = key.y;
  return Action::none();
}

// The screen rectangle of control `index` of the waiting dialog.
PixelRect screen_rect(const Dialog& dialog, const render::DialogLayout& place, std::size_t index) {
  // The rectangle comes back relative to the dialog's window, so the window's corner is added to
  // compare it with the pointer.
  PixelRect rect = render::control_rect(dialog.controls[index], dialog.frame.cy);
  rect.x += place.window.x;
  rect.y += place.window.y;
  return rect;
}

render::ListParts parts_of(const Dialog& dialog, const render::DialogLayout& place,
                           const Control& list, ViewState& view) {
  // The index is found by pointer arithmetic, so `list` must be an element of dialog.controls
  // itself and not a copy.
  const auto index = static_cast<std::size_t>(&list - dialog.controls.data());
  return render::list_parts(list, screen_rect(dialog, place, index), view.lists[list.hwnd]);
}

Action scroll_sideways(render::ListScroll& scroll, const render::ListParts& parts, int by) {
  // The offset stops at both ends: from 10, a step of -16 gives 0.
  scroll.offset = std::clamp(scroll.offset + by, 0, render::last_sideways_offset(parts));
  return Action::none();
}

Action scroll_list(const Control& list, render::ListScroll& scroll, int rows, long lines) {
  scroll_lines(list, scroll.top, rows, lines);
  return Action::none();
}

Action wheel(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
             ViewState& view) {
  if (layout.dialogs.empty() || layout.dialogs.back().minimized) return Action::none();
  const long lines = key.kind == KeyKind::WheelUp ? -WHEEL_LINES : WHEEL_LINES;
  // The list under the pointer wins, and the focused list is only the fallback. Going in painting
  // order lets a list painted later replace an earlier one at the same spot.
  const Control* target = nullptr;
  for (std::size_t i : painting_order(dialog)) {
    const Control& control = dialog.controls[i];
    if (control.controlClass != ControlClass::ListBox) continue;
    if (screen_rect(dialog, layout.dialogs.back(), i).contains(key.x, key.y) ||
        (!target && i == dialog.focus))
      target = &control;
  }
  if (!target) return Action::none();
  const render::ListParts parts = parts_of(dialog, layout.dialogs.back(), *target, view);
  return scroll_list(*target, view.lists[target->hwnd], parts.rows, lines);
}

// Null when the dialog has no list box with this handle, which tracking_for takes as the end of a
// thumb drag.
const Control* tracked_list(const Dialog& dialog, HWND hwnd) {
  for (const Control& control : dialog.controls)
    if (control.hwnd == hwnd && control.controlClass == ControlClass::ListBox) return &control;
  return nullptr;
}

// Where a thumb `moved` pixels from where it stood at `start` (of `last`)
// leaves the list: the thumb follows the mouse along the track, the list
// the thumb, rounded to the nearest line or pixel.
long thumb_position(long start, long last, long span, long moved) {
  // With nothing to scroll or no room for the thumb the list stays put, which also keeps the
  // divisions below from dividing by zero.
  if (last <= 0 || span <= 0) return start;
  const long from = span * std::min(start, last) / last;
  const long to = std::clamp(from + moved, 0L, span);
  return (to * last + span / 2) / span;
}

Action drag_thumb(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                  ViewState& view) {
  // Copied before a release clears it, because the release still scrolls the list to its final
  // place and needs the anchor for that.
  const render::Tracking tracking = view.tracking;
  if (key.kind == KeyKind::MouseRelease) view.tracking = render::Tracking{};
  const Control* list = tracked_list(dialog, tracking.hwnd);
  if (list == nullptr || layout.dialogs.empty()) return Action::none();
  render::ListScroll& scroll = view.lists[list->hwnd];
  const render::ListParts parts = parts_of(dialog, layout.dialogs.back(), *list, view);
  // The thumb's travel is the track less the thumb's own length, and the distance is measured from
  // the press, so rounding does not add up over many motions.
  if (tracking.kind == render::TrackKind::VerticalThumb) {
    const auto last = static_cast<long>(last_top_line(list->items.size(), parts.rows));
    scroll.top = static_cast<std::size_t>(thumb_position(
        static_cast<long>(tracking.startTop), last,
        parts.verticalTrack.height - parts.verticalThumb.height, key.y - tracking.anchorY));
  } else {
    const long last = render::last_sideways_offset(parts);
    scroll.offset = static_cast<int>(thumb_position(
        tracking.startOffset, last, parts.horizontalTrack.width - parts.horizontalThumb.width,
        key.x - tracking.anchorX));
  }
  return Action::none();
}

Action move_by_keys(const Key& key, const Dialog& dialog, ViewState& view) {
  const LONG x = dialog.frame.x, y = dialog.frame.y;
  switch (key.kind) {
    // The frame's y grows upward, so Up adds: y 100 becomes 108.
    case KeyKind::Up: return Action::move(dialog, x, y + MOVE_STEP);
    case KeyKind::Down: return Action::move(dialog, x, y - MOVE_STEP);
    case KeyKind::Left: return Action::move(dialog, x - MOVE_STEP, y);
    case KeyKind::Right: return Action::move(dialog, x + MOVE_STEP, y);
    // Both end the move and leave the dialog where it is. The press is used up here and does not
    // reach a control under the pointer.
    case KeyKind::Enter:
    case KeyKind::MousePress: view.tracking = render::Tracking{}; return Action::none();
    default: return Action::none();
  }
}

// A key or the mouse while the user moves the dialog or drags a thumb; Esc
// puts a moved dialog back where it stood.
Action track(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
             ViewState& view) {
  // A copy, since the branches below clear the tracking and then still use its start and anchor.
  const render::Tracking tracking = view.tracking;
  if (key.kind == KeyKind::Escape && (tracking.kind == render::TrackKind::MoveByKeys ||
                                      tracking.kind == render::TrackKind::MoveByDrag)) {
    view.tracking = render::Tracking{};
    return Action::move(dialog, tracking.startX, tracking.startY);
  }
  switch (tracking.kind) {
    case render::TrackKind::MoveByKeys: return move_by_keys(key, dialog, view);
    // Each motion is measured from the start of the drag: with startY 200, a pointer 10 pixels
    // further down gives y 190. A release ends the drag but still returns the last move.
    case render::TrackKind::MoveByDrag:
      if (key.kind != KeyKind::MouseMotion && key.kind != KeyKind::MouseRelease)
        return Action::none();
      if (key.kind == KeyKind::MouseRelease) view.tracking = render::Tracking{};
      // Host rows run down, the screen's y up.
      return Action::move(dialog, tracking.startX + (key.x - tracking.anchorX),
                          tracking.startY - (key.y - tracking.anchorY));
    case render::TrackKind::VerticalThumb:
    case render::TrackKind::HorizontalThumb:
      if (key.kind != KeyKind::MouseMotion && key.kind != KeyKind::MouseRelease)
        return Action::none();
      return drag_thumb(key, dialog, layout, view);
    case render::TrackKind::None: break;
  }
  return Action::none();
}

// A move stays valid only for the same dialog while it is not minimized, a thumb drag only while
// the dialog still has that list. Otherwise map drops the tracking.
bool tracking_for(const ViewState& view, const Dialog& dialog) {
  const render::Tracking& tracking = view.tracking;
  switch (tracking.kind) {
    case render::TrackKind::None: return false;
    case render::TrackKind::MoveByKeys:
    case render::TrackKind::MoveByDrag: return tracking.hwnd == dialog.hwnd && !dialog.minimized;
    default: return tracked_list(dialog, tracking.hwnd) != nullptr;
  }
}

// Whether a click falls on the desktop itself, under no dialog.
bool on_desktop(const Key& key, const render::ScreenLayout& layout) {
  return std::none_of(
      layout.dialogs.begin(), layout.dialogs.end(),
      [&key](const render::DialogLayout& place) { return place.window.contains(key.x, key.y); });
}

// The waiting dialog's list boxes in pixels.
class PixelScreen final : public KeyScreen {
 public:
  PixelScreen(const Dialog& dialog, const render::ScreenLayout& layout, ViewState& view)
      : dialog_(dialog), layout_(layout), view_(view) {}

  // A reference into ViewState, so scrolling by keys changes the same top line that the wheel and
  // the scroll bar use.
  std::size_t& list_top(const Control& list) override { return view_.lists[list.hwnd].top; }
  int list_rows(const Control& list) override {
    if (layout_.dialogs.empty()) return 1;
    // At least one row, even when the list is too low to show a full one.
    return std::max(parts_of(dialog_, layout_.dialogs.back(), list, view_).rows, 1);
  }
  void scroll_sideways(const Control& list, bool left) override {
    if (layout_.dialogs.empty()) return;
    const render::ListParts parts = parts_of(dialog_, layout_.dialogs.back(), list, view_);
    // The gui:: is needed, since the plain name would find this member function and not the helper
    // above.
    gui::scroll_sideways(view_.lists[list.hwnd], parts, left ? -HORIZONTAL_STEP : HORIZONTAL_STEP);
  }
  Action move_dialog(const Dialog& dialog) override {
    // An empty Key is enough: move_by_keys steps from the current frame and never reads the
    // anchor, and Esc uses only the start position.
    return start_move(dialog, view_, render::TrackKind::MoveByKeys, Key{});
  }

 private:
  const Dialog& dialog_;
  const render::ScreenLayout& layout_;
  ViewState& view_;
};

Action popup_click(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                   ViewState& view, const KeyMapping& keys, KeyScreen& screen) {
  // A press outside the popup only closes it and does not go on to what lies beneath.
  if (!layout.popup || !layout.popup->contains(key.x, key.y)) {
    view.popup = Popup{};
    return Action::none();
  }
  const int shown = layout.popup->height / render::MENU_ITEM_HEIGHT;
  const std::size_t first = first_shown_line(view.popup.selected, static_cast<std::size_t>(shown));
  return keys.choose_popup_line(
      dialog, view.popup,
      first + static_cast<std::size_t>((key.y - layout.popup->y) / render::MENU_ITEM_HEIGHT),
      screen);
}

}  // namespace

// Tries the parts of the list from the arrows to the text. The thumb is tested before its track,
// so that a press on a thumb that can move holds it and does not page. Scrolling takes effect at
// once in ViewState, so the caller gets none back and may still give the list the focus.
Action InputMapping::click_list(const Key& key, const Dialog& dialog, const Control& list,
                                const render::DialogLayout& place, ViewState& view,
                                Clock::time_point now) {
  render::ListScroll& scroll = view.lists[list.hwnd];
  const render::ListParts p = parts_of(dialog, place, list, view);
  const int rows = std::max(p.rows, 1);
  if (p.upArrow.contains(key.x, key.y)) return scroll_list(list, scroll, rows, -1);
  if (p.downArrow.contains(key.x, key.y)) return scroll_list(list, scroll, rows, 1);
  // Nothing scrolls on the press itself. The pointer and the scroll position are kept as the start
  // from which drag_thumb measures, once map hands later events to track.
  const auto hold_thumb = [&](render::TrackKind kind) {
    view.tracking = render::Tracking{};
    view.tracking.kind = kind;
    view.tracking.hwnd = list.hwnd;
    view.tracking.anchorX = key.x;
    view.tracking.anchorY = key.y;
    view.tracking.startTop = scroll.top;
    view.tracking.startOffset = scroll.offset;
    return Action::none();
  };
  if (list.items.size() > static_cast<std::size_t>(rows) && p.verticalThumb.contains(key.x, key.y))
    return hold_thumb(render::TrackKind::VerticalThumb);
  // A press above the thumb goes back one page, below it forward one page: with 8 rows, -8 or 8.
  // On the thumb of a list that fits entirely it is 0.
  if (p.verticalTrack.contains(key.x, key.y))
    return scroll_list(list, scroll, rows,
                       key.y < p.verticalThumb.y           ? -rows
                       : key.y >= p.verticalThumb.bottom() ? rows
                                                           : 0);
  if (p.horizontal) {
    if (p.leftArrow.contains(key.x, key.y)) return scroll_sideways(scroll, p, -HORIZONTAL_STEP);
    if (p.rightArrow.contains(key.x, key.y)) return scroll_sideways(scroll, p, HORIZONTAL_STEP);
    if (p.horizontalThumb.width < p.horizontalTrack.width &&
        p.horizontalThumb.contains(key.x, key.y))
      return hold_thumb(render::TrackKind::HorizontalThumb);
    if (p.horizontalTrack.contains(key.x, key.y))
      return scroll_sideways(scroll, p, key.x < p.horizontalThumb.x ? -p.text.width : p.text.width);
  }
  if (!p.text.contains(key.x, key.y)) return Action::none();
  const std::size_t line =
      scroll.top + static_cast<std::size_t>((key.y - p.text.y) / render::list_item_height());
  const auto index = static_cast<std::size_t>(&list - dialog.controls.data());
  // Below the last item there is no line to pick, so the click can only bring the focus.
  if (line >= list.items.size())
    return dialog.focus == index ? Action::none() : Action::focus(dialog, index);
  // press stands first in the condition so that the double-click state sees clicks on lines of
  // every list, not just those of the directory list.
  if (doubleClick_.press(list.hwnd, line, now) &&
      is_file_dialog_list(dialog, list, DID_DIRECTORY_LB))
    return keys_.open_directory(list, line);
  return Action::select(list, line);
}

// A click on the open folder's window closes it; a double click on a
// folder's icon opens its window.
Action InputMapping::desktop_press(const Key& key, ViewState& view,
                                   const render::ScreenLayout& layout, Clock::time_point now) {
  // The window is tested before the icons, so a click where it covers one closes the window.
  if (layout.folderWindow && layout.folderWindow->contains(key.x, key.y)) {
    view.openFolder.reset();
    return Action::none();
  }
  for (std::size_t i = 0; i < layout.folders.size(); ++i) {
    if (!layout.folders[i].contains(key.x, key.y)) continue;
    // Folders have no window handle, so NULLHANDLE and the folder's index identify the click.
    if (doubleClick_.press(NULLHANDLE, i, now)) view.openFolder = i;
    return Action::none();
  }
  return Action::none();
}

Action InputMapping::mouse_press(const Key& key, const Dialog& dialog,
                                 const render::ScreenLayout& layout, ViewState& view,
                                 Clock::time_point now) {
  if (layout.dialogs.empty()) return Action::none();
  const render::DialogLayout& place = layout.dialogs.back();
  // This checks all dialogs, not just the waiting one, so a press on another dialog does not reach
  // the folders behind it.
  if (on_desktop(key, layout)) return desktop_press(key, view, layout, now);
  if (place.minimized) {
    if (!place.window.contains(key.x, key.y)) return Action::none();
    return doubleClick_.press(dialog.hwnd, 0, now) ? keys_.system_command(SC_RESTORE)
                                                   : Action::none();
  }
  // The buttons are tested before the title bar, since a press on the bar starts a drag.
  if (place.systemMenuButton && place.systemMenuButton->contains(key.x, key.y))
    return open_system_menu(dialog, view.popup);
  if (place.minimizeButton && place.minimizeButton->contains(key.x, key.y))
    return keys_.system_command(SC_MINIMIZE);
  if (place.titleBar && place.titleBar->contains(key.x, key.y))
    return start_move(dialog, view, render::TrackKind::MoveByDrag, key);
  // Reverse painting order: where controls overlap, the one painted last gets the press.
  const auto order = painting_order(dialog);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control& control = dialog.controls[*it];
    const PixelRect rect = screen_rect(dialog, place, *it);
    // A combo box takes the press only on its field, not on the rest of its rectangle.
    const PixelRect hit =
        control.controlClass == ControlClass::ComboBox ? render::combo_field(rect) : rect;
    if (!hit.contains(key.x, key.y)) continue;
    switch (control.controlClass) {
      case ControlClass::PushButton:
        if (!pushable(control)) return Action::refuse();
        view.pressed = control.hwnd;  // pushed when the button is let go over it
        return Action::none();
      case ControlClass::EntryField: {
        if (!control.enabled) return Action::refuse();
        // The first click on a field without the focus only brings the focus, and the caret is
        // placed by a later one.
        if (dialog.focus != *it) return Action::focus(dialog, *it);
        const int margin = 4;  // the sunken edge and the text margin
        // The position within the whole text, counting what is scrolled out on the left: a click
        // at 130 in a field at 100, scrolled by 20, gives 46.
        const int pen = key.x - rect.x - margin + view.entryScroll[control.hwnd];
        return Action::edit(control, control.text,
                            render::text_index_at(control.text, pen, render::dialog_font()));
      }
      case ControlClass::ListBox: {
        if (!control.enabled) return Action::refuse();
        Action pick = click_list(key, dialog, control, place, view, now);
        // A selection or an event goes out as it is. Anything else becomes a focus change if the
        // list lacks the focus; a scroll or a held thumb is not lost, as it already stands in
        // ViewState.
        if (dialog.focus != *it && pick.kind != ActionKind::Select &&
            pick.kind != ActionKind::Event)
          return Action::focus(dialog, *it);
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

Action InputMapping::map(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                         ViewState& view, Clock::time_point now) {
  if (key.kind == KeyKind::None) return Action::none();
  // While a drag or move is valid it takes every event but Close. Close, or tracking that no
  // longer fits the dialog, clears it and the event is then handled as usual.
  if (view.tracking.kind != render::TrackKind::None) {
    if (tracking_for(view, dialog) && key.kind != KeyKind::Close)
      return track(key, dialog, layout, view);
    view.tracking = render::Tracking{};
  }
  if (key.kind == KeyKind::MouseMotion) return Action::none();
  if (key.kind == KeyKind::MouseRelease) {
    // Cleared before the checks, so a release anywhere ends the hold, even when it pushes nothing.
    const HWND held = view.pressed;
    view.pressed = NULLHANDLE;
    if (held == NULLHANDLE || layout.dialogs.empty()) return Action::none();
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
      const Control& control = dialog.controls[i];
      if (control.hwnd != held) continue;
      // The button may have been disabled or the pointer moved off since the press, so both are
      // checked again at release.
      if (!screen_rect(dialog, layout.dialogs.back(), i).contains(key.x, key.y) ||
          !pushable(control))
        return Action::none();
      return keys_.press(control.id);
    }
    return Action::none();
  }
  if (key.kind == KeyKind::Close) {
    view.popup = Popup{};
    return keys_.choose_command(dialog, SC_CLOSE);
  }
  PixelScreen screen(dialog, layout, view);
  if (key.kind == KeyKind::MousePress) {
    // An open popup gets the press before the dialog does. The wheel, too, scrolls no list while
    // one is open and goes to the shared key mapping.
    if (view.popup.kind != PopupKind::None)
      return popup_click(key, dialog, layout, view, keys_, screen);
    return mouse_press(key, dialog, layout, view, now);
  }
  if ((key.kind == KeyKind::WheelUp || key.kind == KeyKind::WheelDown) &&
      view.popup.kind == PopupKind::None)
    return wheel(key, dialog, layout, view);
  return keys_.map(key, dialog, view.popup, screen);
}

}  // namespace korvi::platform::gui

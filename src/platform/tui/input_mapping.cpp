/*
 * Turns one key or mouse action into an Action for the waiting dialog, using the cell rectangles
 * that the last layout recorded. Control enters at InputMapping::map, which settles redraws first,
 * then sends mouse presses to an open popup or to the topmost dialog, wheel steps to a list box,
 * and the remaining keys to the shared KeyMapping. CellScreen gives that mapping the list
 * positions in cells. Scrolling and popup changes are written straight into the ViewState and
 * answered with Action::none(), while effects on the dialog itself go back to the caller as the
 * returned Action.
 */
#include "platform/tui/input_mapping.h"

#include <algorithm>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/presentation/scroll_position.h"
#include "platform/tui/dialog_view.h"

namespace korvi::platform::tui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr long WHEEL_LINES = 3;
constexpr std::size_t HORIZONTAL_STEP = 4;  // characters a sideways step scrolls

// Searches only the last dialog of the layout, the same one that mouse presses and the wheel use.
// The result is null when there is no dialog or the control has no place in it, so callers must
// test it. The pointer goes into the layout and lasts only as long as that does.
const ControlPlace* place_of(const ScreenLayout& layout, std::size_t index) {
  if (layout.dialogs.empty()) return nullptr;
  for (const ControlPlace& place : layout.dialogs.back().controls)
    if (place.index == index) return &place;
  return nullptr;
}

// The horizontal scroll bar: its left half scrolls left, its right half right.
void scroll_sideways(const Control& list, ListView& view, bool left) {
  if (left) {
    // The column is unsigned, so it is compared before subtracting: from column 3 a step left
    // gives 0, not a huge number.
    view.column = view.column > HORIZONTAL_STEP ? view.column - HORIZONTAL_STEP : 0;
    return;
  }
  std::size_t longest = 0;
  for (const auto& item : list.items) longest = std::max(longest, item.size());
  // Steps right only while the new first column still lies inside the longest item. With a longest
  // item of 10 characters the column goes 0, 4, 8 and stays there, since 12 would show nothing but
  // blanks.
  if (view.column + HORIZONTAL_STEP < longest) view.column += HORIZONTAL_STEP;
}

// The waiting dialog's list boxes in cells.
class CellScreen final : public KeyScreen {
 public:
  CellScreen(const Dialog& dialog, const ScreenLayout& layout, ViewState& view)
      : dialog_(dialog), layout_(layout), view_(view) {}

  std::size_t& list_top(const Control& list) override { return view_.lists[list.hwnd].top; }
  int list_rows(const Control& list) override {
    const ControlPlace* place = place_of(layout_, index_of(list));
    // The namespace is spelled out because this method hides the free function of the same name.
    // At least 1 is returned, also for a list without a place, so that paging by this height still
    // moves.
    return place ? std::max(tui::list_rows(list, place->rect), 1) : 1;
  }
  void scroll_sideways(const Control& list, bool left) override {
    tui::scroll_sideways(list, view_.lists[list.hwnd], left);
  }
  // A terminal cannot move a dialog.
  Action move_dialog(const Dialog&) override { return Action::none(); }

 private:
  std::size_t index_of(const Control& control) const {
    // The index comes from the distance to the start of the vector, so the argument must be an
    // element of dialog_.controls itself; a copy of a Control would give a meaningless index.
    return static_cast<std::size_t>(&control - dialog_.controls.data());
  }

  const Dialog& dialog_;
  const ScreenLayout& layout_;
  ViewState& view_;
};

Action popup_click(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                   ViewState& view, const KeyMapping& keys, KeyScreen& screen) {
  // A press outside the lines only closes the popup. It is used up by that and does not reach the
  // control beneath.
  if (!layout.popup || !layout.popup->rect.contains(key.x, key.y)) {
    view.popup = Popup{};
    return Action::none();
  }
  const CellRect& lines = layout.popup->rect;
  const std::size_t first =
      first_shown_line(view.popup.selected, static_cast<std::size_t>(lines.height));
  return keys.choose_popup_line(dialog, view.popup,
                                first + static_cast<std::size_t>(key.y - lines.row), screen);
}

Action click_list(const Key& key, const Dialog& dialog, const Control& list,
                  const ControlPlace& place, ViewState& views, DoubleClick& doubleClick,
                  Clock::time_point now, const KeyMapping& keys) {
  ListView& view = views.lists[list.hwnd];
  const int rows = std::max(list_rows(list, place.rect), 1);
  const bool verticalBar = list.items.size() > static_cast<std::size_t>(rows);
  if (verticalBar && key.x == place.rect.column + place.rect.width - 1) {
    // The bar has no thumb to hit: its upper half pages up and its lower half down. For a list at
    // row 5 with 10 rows, half is 10, so row 9 gives -10 lines and row 10 gives +10. This test
    // comes before the one for the horizontal bar, so the corner cell where both meet pages down.
    const int half = place.rect.row + rows / 2;
    scroll_lines(list, view.top, rows, key.y < half ? -rows : rows);
    return Action::none();
  }
  // Rows of the rectangle below the item rows belong to the horizontal bar. They must be sorted
  // out before the line is computed, or a click there would pick an item that is scrolled out of
  // sight.
  if (key.y - place.rect.row >= rows) {
    scroll_sideways(list, view, key.x < place.rect.column + place.rect.width / 2);
    return Action::none();
  }
  const std::size_t line = view.top + static_cast<std::size_t>(key.y - place.rect.row);
  if (line >= list.items.size())
    return dialog.focus == place.index ? Action::none() : Action::focus(dialog, place.index);
  // The press is the first operand so that clicks on items of other lists are passed to the double
  // click state too, not just those of the directory list.
  if (doubleClick.press(list.hwnd, line, now) &&
      is_file_dialog_list(dialog, list, DID_DIRECTORY_LB))
    return keys.open_directory(list, line);
  return Action::select(list, line);
}

Action mouse_press(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                   ViewState& view, DoubleClick& doubleClick, Clock::time_point now,
                   const KeyMapping& keys) {
  if (layout.dialogs.empty() || layout.tooSmall) return Action::none();
  const DialogPlace& place = layout.dialogs.back();
  if (place.minimized)
    return place.rect.contains(key.x, key.y) ? keys.system_command(SC_RESTORE) : Action::none();
  if (place.systemMenuMarker && place.systemMenuMarker->contains(key.x, key.y))
    return open_system_menu(dialog, view.popup);
  if (place.minimizeButton && place.minimizeButton->contains(key.x, key.y))
    return keys.system_command(SC_MINIMIZE);
  // Runs backwards because controls are stored in drawing order: where two overlap, the one drawn
  // last gets the click.
  for (auto it = place.controls.rbegin(); it != place.controls.rend(); ++it) {
    if (!it->rect.contains(key.x, key.y)) continue;
    const Control& control = dialog.controls[it->index];
    switch (control.controlClass) {
      case ControlClass::PushButton:
        return pushable(control) ? keys.press(control.id) : Action::refuse();
      case ControlClass::EntryField: {
        if (!control.enabled) return Action::refuse();
        if (dialog.focus != it->index) return Action::focus(dialog, it->index);
        // The first click on a field only moves the focus; a click in the focused field places the
        // caret. With 5 characters scrolled off and a click 3 cells into the field the caret goes
        // to 8, or to the end if the text is shorter.
        const std::size_t scroll = view.entryScroll[control.hwnd];
        return Action::edit(control, control.text,
                            std::min(scroll + static_cast<std::size_t>(key.x - it->rect.column),
                                     control.text.size()));
      }
      case ControlClass::ListBox:
        if (!control.enabled) return Action::refuse();
        if (dialog.focus != it->index) {
          // Focus first; the same click also picks the line, as a person expects.
          Action pick = click_list(key, dialog, control, *it, view, doubleClick, now, keys);
          // A press on a scroll bar or below the last item picks nothing. The scrolling has
          // already happened in the view by then, and the list just gains the focus.
          if (pick.kind == ActionKind::Select || pick.kind == ActionKind::Event) return pick;
          return Action::focus(dialog, it->index);
        }
        return click_list(key, dialog, control, *it, view, doubleClick, now, keys);
      case ControlClass::ComboBox:
        if (!control.enabled) return Action::refuse();
        return open_drop_down(control, view.popup);
      default: continue;  // statics let the click through
    }
  }
  return Action::none();
}

Action wheel(const Key& key, const Dialog& dialog, const ScreenLayout& layout, ViewState& view) {
  if (layout.dialogs.empty()) return Action::none();
  const long lines = key.kind == KeyKind::WheelUp ? -WHEEL_LINES : WHEEL_LINES;
  const ControlPlace* target = nullptr;
  for (const ControlPlace& place : layout.dialogs.back().controls) {
    const Control& control = dialog.controls[place.index];
    if (control.controlClass != ControlClass::ListBox) continue;
    // A list under the pointer wins over the focused one, whichever comes first: the focused list
    // is taken only while there is no target, but a list under the pointer replaces an earlier
    // target.
    if (place.rect.contains(key.x, key.y) || (!target && place.index == dialog.focus))
      target = &place;
  }
  if (!target) return Action::none();
  const Control& list = dialog.controls[target->index];
  scroll_lines(list, view.lists[list.hwnd].top, std::max(list_rows(list, target->rect), 1), lines);
  return Action::none();
}

}  // namespace

Action InputMapping::map(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                         ViewState& view, Clock::time_point now) {
  // Must stay ahead of the tooSmall test, or enlarging a terminal that was too small would be
  // refused instead of drawn again.
  if (key.kind == KeyKind::Resize || key.kind == KeyKind::Redraw) return Action::redraw();
  if (key.kind == KeyKind::None || key.kind == KeyKind::Ignored) return Action::none();
  // Nothing acts on a dialog that the person cannot see.
  if (layout.tooSmall) return Action::refuse();
  CellScreen screen(dialog, layout, view);
  if (key.kind == KeyKind::MousePress) {
    if (view.popup.kind != PopupKind::None)
      return popup_click(key, dialog, layout, view, keys_, screen);
    return mouse_press(key, dialog, layout, view, doubleClick_, now, keys_);
  }
  if ((key.kind == KeyKind::WheelUp || key.kind == KeyKind::WheelDown) &&
      view.popup.kind == PopupKind::None)
    return wheel(key, dialog, layout, view);
  return keys_.map(key, dialog, view.popup, screen);
}

}  // namespace korvi::platform::tui

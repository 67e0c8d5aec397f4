#include "platform/gui/input_mapping.h"

#include <algorithm>
#include <cctype>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/backend/paint_order.h"
#include "platform/render/text_painter.h"

namespace korvi::platform::gui {
namespace {

using render::PixelRect;
using render::Popup;
using render::PopupKind;
using render::ViewState;
using Clock = std::chrono::steady_clock;

constexpr auto DOUBLE_CLICK = std::chrono::milliseconds(500);
constexpr long WHEEL_LINES = 3;
constexpr int HORIZONTAL_STEP = 16;  // pixels a click on a sideways arrow scrolls
constexpr LONG MOVE_STEP = 8;        // pixels an arrow key moves a dialog

Action make(ActionKind kind) {
  Action action;
  action.kind = kind;
  return action;
}
Action none() { return make(ActionKind::None); }
Action refuse() { return make(ActionKind::Refuse); }

Action event_action(EventKind kind) {
  Action action = make(ActionKind::Event);
  action.event.kind = kind;
  action.event.origin = "window";
  return action;
}

Action press(USHORT id) {
  Action action = event_action(EventKind::Press);
  action.event.id = id;
  return action;
}

Action system_command(USHORT command) {
  Action action = event_action(EventKind::SysCommand);
  action.event.command = command;
  return action;
}

Action focus(const Dialog& dialog, std::size_t index) {
  Action action = make(ActionKind::Focus);
  action.hwnd = dialog.hwnd;
  action.index = index;
  return action;
}

Action edit(const Control& field, std::string text, std::size_t caret) {
  Action action = make(ActionKind::Edit);
  action.hwnd = field.hwnd;
  action.text = std::move(text);
  action.caret = caret;
  return action;
}

Action select(const Control& control, std::size_t index) {
  Action action = make(ActionKind::Select);
  action.hwnd = control.hwnd;
  action.index = index;
  return action;
}

Action move_to(const Dialog& dialog, LONG x, LONG y) {
  Action action = make(ActionKind::Move);
  action.hwnd = dialog.hwnd;
  action.x = x;
  action.y = y;
  return action;
}

Action start_move(const Dialog& dialog, ViewState& view, render::TrackKind kind, const Key& key) {
  if (dialog.minimized) return none();
  view.tracking = render::Tracking{};
  view.tracking.kind = kind;
  view.tracking.hwnd = dialog.hwnd;
  view.tracking.startX = dialog.frame.x;
  view.tracking.startY = dialog.frame.y;
  view.tracking.anchorX = key.x;
  view.tracking.anchorY = key.y;
  return none();
}

bool pushable(const Control& control) {
  return control.controlClass == ControlClass::PushButton && control.visible && control.enabled;
}

bool is_tab_stop(const Control& control) {
  return control.controlClass != ControlClass::Frame && control.visible && control.enabled &&
         (control.style & WS_TABSTOP) != 0;
}

const Control* focused_control(const Dialog& dialog) {
  return dialog.focus < dialog.controls.size() ? &dialog.controls[dialog.focus] : nullptr;
}

Action move_focus(const Dialog& dialog, bool forward) {
  const std::size_t count = dialog.controls.size();
  if (count == 0) return none();
  std::size_t index = dialog.focus < count ? dialog.focus : (forward ? count - 1 : 0);
  for (std::size_t step = 0; step < count; ++step) {
    index = forward ? (index + 1) % count : (index + count - 1) % count;
    if (is_tab_stop(dialog.controls[index])) return focus(dialog, index);
  }
  return none();
}

bool is_file_dialog_list(const Dialog& dialog, const Control& control, USHORT id) {
  return dialog.kind == DialogKind::FileDialog && control.id == id;
}

const Control* mnemonic_button(const Dialog& dialog, unsigned char letter) {
  for (const Control& control : dialog.controls) {
    if (!pushable(control)) continue;
    const render::ButtonLabel label = render::button_label(control.text);
    if (label.mnemonic == std::string::npos) continue;
    if (std::tolower(static_cast<unsigned char>(label.text[label.mnemonic])) ==
        std::tolower(letter))
      return &control;
  }
  return nullptr;
}

bool has_cancel(const Dialog& box) {
  return std::any_of(box.controls.begin(), box.controls.end(), [](const Control& c) {
    return c.id == MBID_CANCEL && c.controlClass == ControlClass::PushButton;
  });
}

Action edit_entry(const Key& key, const Control& field) {
  std::string text = field.text;
  std::size_t caret = std::min(field.caret, text.size());
  switch (key.kind) {
    case KeyKind::Character:
      if (text.size() >= field.textLimit) return refuse();
      text.insert(caret, 1, static_cast<char>(key.character));
      return edit(field, text, caret + 1);
    case KeyKind::Backspace:
      if (caret == 0) return refuse();
      text.erase(caret - 1, 1);
      return edit(field, text, caret - 1);
    case KeyKind::Delete:
      if (caret >= text.size()) return refuse();
      text.erase(caret, 1);
      return edit(field, text, caret);
    case KeyKind::Left: return edit(field, text, caret == 0 ? 0 : caret - 1);
    case KeyKind::Right: return edit(field, text, std::min(caret + 1, text.size()));
    case KeyKind::Home: return edit(field, text, 0);
    case KeyKind::End: return edit(field, text, text.size());
    default: return none();
  }
}

// The screen rectangle of control `index` of the waiting dialog.
PixelRect screen_rect(const Dialog& dialog, const render::DialogLayout& place, std::size_t index) {
  PixelRect rect = render::control_rect(dialog.controls[index], dialog.frame.cy);
  rect.x += place.window.x;
  rect.y += place.window.y;
  return rect;
}

render::ListParts parts_of(const Dialog& dialog, const render::DialogLayout& place,
                           const Control& list, ViewState& view) {
  const auto index = static_cast<std::size_t>(&list - dialog.controls.data());
  return render::list_parts(list, screen_rect(dialog, place, index), view.lists[list.hwnd]);
}

Action select_line(const Control& list, std::size_t line, render::ListScroll& scroll, int rows) {
  if (list.items.empty()) return none();
  line = std::min(line, list.items.size() - 1);
  const auto shown = static_cast<std::size_t>(std::max(rows, 1));
  if (line < scroll.top) scroll.top = line;
  if (line >= scroll.top + shown) scroll.top = line - shown + 1;
  return select(list, line);
}

Action scroll_list(const Control& list, render::ListScroll& scroll, int rows, long lines) {
  const auto shown = static_cast<std::size_t>(std::max(rows, 1));
  const std::size_t last = list.items.size() > shown ? list.items.size() - shown : 0;
  scroll.top = static_cast<std::size_t>(
      std::clamp<long>(static_cast<long>(scroll.top) + lines, 0, static_cast<long>(last)));
  return none();
}

Action scroll_sideways(render::ListScroll& scroll, const render::ListParts& parts, int by) {
  scroll.offset =
      std::clamp(scroll.offset + by, 0, std::max(parts.longest + 4 - parts.text.width, 0));
  return none();
}

Action open_directory(const Control& list, std::size_t line) {
  if (line >= list.items.size()) return refuse();
  Action action = event_action(EventKind::Dir);
  action.event.text = list.items[line];
  return action;
}

Action list_key(const Key& key, const Dialog& dialog, const Control& list,
                const render::ScreenLayout& layout, ViewState& view) {
  render::ListScroll& scroll = view.lists[list.hwnd];
  const render::ListParts parts = parts_of(dialog, layout.dialogs.back(), list, view);
  const int rows = std::max(parts.rows, 1);
  const auto page = static_cast<std::size_t>(rows);
  const bool hasSelection = list.selection < list.items.size();
  const std::size_t current = hasSelection ? list.selection : scroll.top;
  switch (key.kind) {
    case KeyKind::Up:
      return select_line(list, hasSelection && current > 0 ? current - 1 : current, scroll, rows);
    case KeyKind::Down:
      return select_line(list, hasSelection ? current + 1 : current, scroll, rows);
    case KeyKind::PageUp:
      return select_line(list, current > page ? current - page : 0, scroll, rows);
    case KeyKind::PageDown: return select_line(list, current + page, scroll, rows);
    case KeyKind::Home: return select_line(list, 0, scroll, rows);
    case KeyKind::End: return select_line(list, list.items.size(), scroll, rows);
    case KeyKind::Left: return scroll_sideways(scroll, parts, -HORIZONTAL_STEP);
    case KeyKind::Right: return scroll_sideways(scroll, parts, HORIZONTAL_STEP);
    case KeyKind::Enter:
      if (is_file_dialog_list(dialog, list, DID_DIRECTORY_LB)) return open_directory(list, current);
      return event_action(EventKind::Enter);
    default: return none();
  }
}

Action choose_item(const Dialog& dialog, const Control& combo, std::size_t index) {
  if (index >= combo.items.size()) return none();
  if (is_file_dialog_list(dialog, combo, DID_DRIVE_CB)) {
    if (combo.items[index].empty()) return refuse();
    Action action = event_action(EventKind::Drive);
    action.event.text = combo.items[index].substr(0, 1);
    return action;
  }
  return select(combo, index);
}

Action open_drop_down(const Control& combo, ViewState& view) {
  view.popup = Popup{PopupKind::DropDown,
                     combo.hwnd,
                     combo.selection < combo.items.size() ? combo.selection : 0,
                     {}};
  return none();
}

Action combo_key(const Key& key, const Dialog& dialog, const Control& combo, ViewState& view) {
  const std::size_t current = combo.selection < combo.items.size() ? combo.selection : 0;
  switch (key.kind) {
    case KeyKind::Up: return current == 0 ? none() : choose_item(dialog, combo, current - 1);
    case KeyKind::Down:
      if (key.alt) return open_drop_down(combo, view);
      return choose_item(dialog, combo, combo.selection < combo.items.size() ? current + 1 : 0);
    case KeyKind::Enter: return open_drop_down(combo, view);
    default: return none();
  }
}

std::size_t popup_length(const Dialog& dialog, const Popup& popup) {
  if (popup.kind == PopupKind::SystemMenu) return popup.items.size();
  for (const Control& control : dialog.controls)
    if (control.hwnd == popup.owner) return control.items.size();
  return 0;
}

Action choose_command(const Dialog& dialog, USHORT command) {
  switch (command) {
    case SC_RESTORE: return dialog.minimized ? system_command(SC_RESTORE) : none();
    case SC_MINIMIZE: return dialog.minimized ? none() : system_command(SC_MINIMIZE);
    case SC_CLOSE:
      if (dialog.kind == DialogKind::MessageBox && !has_cancel(dialog)) return refuse();
      return system_command(SC_CLOSE);
    default:
      // The window list: there is only the one program.
      return none();
  }
}

Action choose_popup_line(const Dialog& dialog, ViewState& view, std::size_t line) {
  const Popup popup = view.popup;
  view.popup = Popup{};
  if (popup.kind == PopupKind::SystemMenu) {
    if (line >= popup.items.size()) return none();
    if (popup.items[line] == SC_MOVE)
      return start_move(dialog, view, render::TrackKind::MoveByKeys, Key{});
    return choose_command(dialog, popup.items[line]);
  }
  for (const Control& control : dialog.controls)
    if (control.hwnd == popup.owner) return choose_item(dialog, control, line);
  return none();
}

Action popup_key(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                 ViewState& view) {
  Popup& popup = view.popup;
  const std::size_t length = popup_length(dialog, popup);
  switch (key.kind) {
    case KeyKind::Up:
      if (popup.selected > 0) --popup.selected;
      return none();
    case KeyKind::Down:
      if (popup.selected + 1 < length) ++popup.selected;
      return none();
    case KeyKind::Home: popup.selected = 0; return none();
    case KeyKind::End: popup.selected = length == 0 ? 0 : length - 1; return none();
    case KeyKind::Enter: return choose_popup_line(dialog, view, popup.selected);
    case KeyKind::Escape:
    case KeyKind::Tab:
    case KeyKind::BackTab: view.popup = Popup{}; return none();
    case KeyKind::MousePress:
      if (layout.popup && layout.popup->contains(key.x, key.y)) {
        const int shown = layout.popup->height / render::MENU_ITEM_HEIGHT;
        const std::size_t first = popup.selected >= static_cast<std::size_t>(shown)
                                      ? popup.selected - static_cast<std::size_t>(shown) + 1
                                      : 0;
        return choose_popup_line(
            dialog, view,
            first + static_cast<std::size_t>((key.y - layout.popup->y) / render::MENU_ITEM_HEIGHT));
      }
      view.popup = Popup{};
      return none();
    case KeyKind::Character:
      if (popup.kind == PopupKind::SystemMenu) {
        for (std::size_t i = 0; i < popup.items.size(); ++i) {
          const char first = render::system_command_name(popup.items[i])[0];
          if (std::tolower(static_cast<unsigned char>(first)) == std::tolower(key.character))
            return choose_popup_line(dialog, view, i);
        }
      }
      return none();
    default: return none();
  }
}

Action open_system_menu(const Dialog& dialog, ViewState& view) {
  if (dialog.systemMenu.empty()) return refuse();
  view.popup = Popup{PopupKind::SystemMenu, dialog.hwnd, 0, dialog.systemMenu};
  return none();
}

Action wheel(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
             ViewState& view) {
  if (layout.dialogs.empty() || layout.dialogs.back().minimized) return none();
  const long lines = key.kind == KeyKind::WheelUp ? -WHEEL_LINES : WHEEL_LINES;
  const Control* target = nullptr;
  for (std::size_t i : painting_order(dialog)) {
    const Control& control = dialog.controls[i];
    if (control.controlClass != ControlClass::ListBox) continue;
    if (screen_rect(dialog, layout.dialogs.back(), i).contains(key.x, key.y) ||
        (!target && i == dialog.focus))
      target = &control;
  }
  if (!target) return none();
  const render::ListParts parts = parts_of(dialog, layout.dialogs.back(), *target, view);
  return scroll_list(*target, view.lists[target->hwnd], parts.rows, lines);
}

const Control* tracked_list(const Dialog& dialog, HWND hwnd) {
  for (const Control& control : dialog.controls)
    if (control.hwnd == hwnd && control.controlClass == ControlClass::ListBox) return &control;
  return nullptr;
}

// Where a thumb `moved` pixels from where it stood at `start` (of `last`)
// leaves the list: the thumb follows the mouse along the track, the list
// the thumb, rounded to the nearest line or pixel.
long thumb_position(long start, long last, long span, long moved) {
  if (last <= 0 || span <= 0) return start;
  const long from = span * std::min(start, last) / last;
  const long to = std::clamp(from + moved, 0L, span);
  return (to * last + span / 2) / span;
}

Action drag_thumb(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                  ViewState& view) {
  const render::Tracking tracking = view.tracking;
  if (key.kind == KeyKind::MouseRelease) view.tracking = render::Tracking{};
  const Control* list = tracked_list(dialog, tracking.hwnd);
  if (list == nullptr || layout.dialogs.empty()) return none();
  render::ListScroll& scroll = view.lists[list->hwnd];
  const render::ListParts parts = parts_of(dialog, layout.dialogs.back(), *list, view);
  if (tracking.kind == render::TrackKind::VerticalThumb) {
    const auto rows = static_cast<std::size_t>(std::max(parts.rows, 1));
    const long last = list->items.size() > rows ? static_cast<long>(list->items.size() - rows) : 0;
    scroll.top = static_cast<std::size_t>(thumb_position(
        static_cast<long>(tracking.startTop), last,
        parts.verticalTrack.height - parts.verticalThumb.height, key.y - tracking.anchorY));
  } else {
    const long last = std::max(parts.longest + 4 - parts.text.width, 0);
    scroll.offset = static_cast<int>(thumb_position(
        tracking.startOffset, last, parts.horizontalTrack.width - parts.horizontalThumb.width,
        key.x - tracking.anchorX));
  }
  return none();
}

Action move_by_keys(const Key& key, const Dialog& dialog, ViewState& view) {
  const LONG x = dialog.frame.x, y = dialog.frame.y;
  switch (key.kind) {
    case KeyKind::Up: return move_to(dialog, x, y + MOVE_STEP);
    case KeyKind::Down: return move_to(dialog, x, y - MOVE_STEP);
    case KeyKind::Left: return move_to(dialog, x - MOVE_STEP, y);
    case KeyKind::Right: return move_to(dialog, x + MOVE_STEP, y);
    case KeyKind::Enter:
    case KeyKind::MousePress: view.tracking = render::Tracking{}; return none();
    default: return none();
  }
}

// A key or the mouse while the user moves the dialog or drags a thumb; Esc
// puts a moved dialog back where it stood.
Action track(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
             ViewState& view) {
  const render::Tracking tracking = view.tracking;
  if (key.kind == KeyKind::Escape && (tracking.kind == render::TrackKind::MoveByKeys ||
                                      tracking.kind == render::TrackKind::MoveByDrag)) {
    view.tracking = render::Tracking{};
    return move_to(dialog, tracking.startX, tracking.startY);
  }
  switch (tracking.kind) {
    case render::TrackKind::MoveByKeys: return move_by_keys(key, dialog, view);
    case render::TrackKind::MoveByDrag:
      if (key.kind != KeyKind::MouseMotion && key.kind != KeyKind::MouseRelease) return none();
      if (key.kind == KeyKind::MouseRelease) view.tracking = render::Tracking{};
      // Host rows run down, the screen's y up.
      return move_to(dialog, tracking.startX + (key.x - tracking.anchorX),
                     tracking.startY - (key.y - tracking.anchorY));
    case render::TrackKind::VerticalThumb:
    case render::TrackKind::HorizontalThumb:
      if (key.kind != KeyKind::MouseMotion && key.kind != KeyKind::MouseRelease) return none();
      return drag_thumb(key, dialog, layout, view);
    case render::TrackKind::None: break;
  }
  return none();
}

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

}  // namespace

bool InputMapping::double_click(HWND hwnd, std::size_t line, Clock::time_point now) {
  const bool twice = lastHwnd_ == hwnd && lastLine_ == line && now - lastWhen_ < DOUBLE_CLICK;
  lastHwnd_ = hwnd;
  lastLine_ = line;
  lastWhen_ = twice ? Clock::time_point{} : now;
  return twice;
}

Action InputMapping::click_list(const Key& key, const Dialog& dialog, const Control& list,
                                const render::DialogLayout& place, ViewState& view,
                                Clock::time_point now) {
  render::ListScroll& scroll = view.lists[list.hwnd];
  const render::ListParts p = parts_of(dialog, place, list, view);
  const int rows = std::max(p.rows, 1);
  if (p.upArrow.contains(key.x, key.y)) return scroll_list(list, scroll, rows, -1);
  if (p.downArrow.contains(key.x, key.y)) return scroll_list(list, scroll, rows, 1);
  const auto hold_thumb = [&](render::TrackKind kind) {
    view.tracking = render::Tracking{};
    view.tracking.kind = kind;
    view.tracking.hwnd = list.hwnd;
    view.tracking.anchorX = key.x;
    view.tracking.anchorY = key.y;
    view.tracking.startTop = scroll.top;
    view.tracking.startOffset = scroll.offset;
    return none();
  };
  if (list.items.size() > static_cast<std::size_t>(rows) && p.verticalThumb.contains(key.x, key.y))
    return hold_thumb(render::TrackKind::VerticalThumb);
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
  if (!p.text.contains(key.x, key.y)) return none();
  const std::size_t line =
      scroll.top + static_cast<std::size_t>((key.y - p.text.y) / render::list_item_height());
  const auto index = static_cast<std::size_t>(&list - dialog.controls.data());
  if (line >= list.items.size()) return dialog.focus == index ? none() : focus(dialog, index);
  if (double_click(list.hwnd, line, now) && is_file_dialog_list(dialog, list, DID_DIRECTORY_LB))
    return open_directory(list, line);
  return select(list, line);
}

// A click on the open folder's window closes it; a double click on a
// folder's icon opens its window.
Action InputMapping::desktop_press(const Key& key, ViewState& view,
                                   const render::ScreenLayout& layout, Clock::time_point now) {
  if (layout.folderWindow && layout.folderWindow->contains(key.x, key.y)) {
    view.openFolder.reset();
    return none();
  }
  for (std::size_t i = 0; i < layout.folders.size(); ++i) {
    if (!layout.folders[i].contains(key.x, key.y)) continue;
    if (double_click(NULLHANDLE, i, now)) view.openFolder = i;
    return none();
  }
  return none();
}

Action InputMapping::mouse_press(const Key& key, const Dialog& dialog,
                                 const render::ScreenLayout& layout, ViewState& view,
                                 Clock::time_point now) {
  if (layout.dialogs.empty()) return none();
  const render::DialogLayout& place = layout.dialogs.back();
  if (on_desktop(key, layout)) return desktop_press(key, view, layout, now);
  if (place.minimized) {
    if (!place.window.contains(key.x, key.y)) return none();
    return double_click(dialog.hwnd, 0, now) ? system_command(SC_RESTORE) : none();
  }
  if (place.systemMenuButton && place.systemMenuButton->contains(key.x, key.y))
    return open_system_menu(dialog, view);
  if (place.minimizeButton && place.minimizeButton->contains(key.x, key.y))
    return system_command(SC_MINIMIZE);
  if (place.titleBar && place.titleBar->contains(key.x, key.y))
    return start_move(dialog, view, render::TrackKind::MoveByDrag, key);
  const auto order = painting_order(dialog);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Control& control = dialog.controls[*it];
    const PixelRect rect = screen_rect(dialog, place, *it);
    const PixelRect hit =
        control.controlClass == ControlClass::ComboBox ? render::combo_field(rect) : rect;
    if (!hit.contains(key.x, key.y)) continue;
    switch (control.controlClass) {
      case ControlClass::PushButton:
        if (!pushable(control)) return refuse();
        view.pressed = control.hwnd;  // pushed when the button is let go over it
        return none();
      case ControlClass::EntryField: {
        if (!control.enabled) return refuse();
        if (dialog.focus != *it) return focus(dialog, *it);
        const int margin = 4;  // the sunken edge and the text margin
        const int pen = key.x - rect.x - margin + view.entryScroll[control.hwnd];
        return edit(control, control.text,
                    render::text_index_at(control.text, pen, render::dialog_font()));
      }
      case ControlClass::ListBox: {
        if (!control.enabled) return refuse();
        Action pick = click_list(key, dialog, control, place, view, now);
        if (dialog.focus != *it && pick.kind != ActionKind::Select &&
            pick.kind != ActionKind::Event)
          return focus(dialog, *it);
        return pick;
      }
      case ControlClass::ComboBox:
        if (!control.enabled) return refuse();
        return open_drop_down(control, view);
      default: continue;  // statics let the click through
    }
  }
  return none();
}

Action InputMapping::map(const Key& key, const Dialog& dialog, const render::ScreenLayout& layout,
                         ViewState& view, Clock::time_point now) {
  if (key.kind == KeyKind::None) return none();
  if (view.tracking.kind != render::TrackKind::None) {
    if (tracking_for(view, dialog) && key.kind != KeyKind::Close)
      return track(key, dialog, layout, view);
    view.tracking = render::Tracking{};
  }
  if (key.kind == KeyKind::MouseMotion) return none();
  if (key.kind == KeyKind::MouseRelease) {
    const HWND held = view.pressed;
    view.pressed = NULLHANDLE;
    if (held == NULLHANDLE || layout.dialogs.empty()) return none();
    for (std::size_t i = 0; i < dialog.controls.size(); ++i) {
      const Control& control = dialog.controls[i];
      if (control.hwnd != held) continue;
      if (!screen_rect(dialog, layout.dialogs.back(), i).contains(key.x, key.y) ||
          !pushable(control))
        return none();
      return press(control.id);
    }
    return none();
  }
  if (key.kind == KeyKind::Close) {
    view.popup = Popup{};
    return choose_command(dialog, SC_CLOSE);
  }
  if (view.popup.kind != PopupKind::None) return popup_key(key, dialog, layout, view);
  if (key.kind == KeyKind::Character && key.alt && key.character == ' ')
    return open_system_menu(dialog, view);
  if (key.kind == KeyKind::MousePress) return mouse_press(key, dialog, layout, view, now);
  if (key.kind == KeyKind::WheelUp || key.kind == KeyKind::WheelDown)
    return wheel(key, dialog, layout, view);
  if (dialog.minimized) return key.kind == KeyKind::Enter ? system_command(SC_RESTORE) : none();

  const Control* current = focused_control(dialog);
  const bool inEntry = current && current->controlClass == ControlClass::EntryField;
  switch (key.kind) {
    case KeyKind::Tab: return move_focus(dialog, true);
    case KeyKind::BackTab: return move_focus(dialog, false);
    case KeyKind::Escape:
      if (dialog.kind == DialogKind::MessageBox && !has_cancel(dialog)) return refuse();
      return event_action(EventKind::Escape);
    default: break;
  }
  if (key.kind == KeyKind::Character && (key.alt || !inEntry)) {
    if (const Control* button = mnemonic_button(dialog, key.character)) return press(button->id);
    if (key.alt) return refuse();
    if (current && current->controlClass == ControlClass::PushButton && key.character == ' ' &&
        pushable(*current))
      return press(current->id);
    return none();
  }
  if (inEntry) {
    if (key.kind == KeyKind::Enter) return event_action(EventKind::Enter);
    return edit_entry(key, *current);
  }
  if (current && current->controlClass == ControlClass::ListBox)
    return list_key(key, dialog, *current, layout, view);
  if (current && current->controlClass == ControlClass::ComboBox) {
    Action action = combo_key(key, dialog, *current, view);
    if (action.kind != ActionKind::None || view.popup.kind != PopupKind::None) return action;
  }
  switch (key.kind) {
    case KeyKind::Enter: return event_action(EventKind::Enter);
    case KeyKind::Up:
    case KeyKind::Left: return move_focus(dialog, false);
    case KeyKind::Down:
    case KeyKind::Right: return move_focus(dialog, true);
    default: return none();
  }
}

}  // namespace korvi::platform::gui

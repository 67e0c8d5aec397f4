#include "platform/tui/input_mapping.h"

#include <algorithm>
#include <cwctype>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/tui/cp850.h"
#include "platform/tui/dialog_view.h"

namespace korvi::platform::tui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto DOUBLE_CLICK = std::chrono::milliseconds(500);
constexpr std::size_t WHEEL_LINES = 3;
constexpr std::size_t HORIZONTAL_STEP = 4;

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
  action.event.origin = "terminal";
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

// ---- Mnemonics -------------------------------------------------------------------

const Control* mnemonic_button(const Dialog& dialog, char32_t letter) {
  const auto wanted = std::towlower(static_cast<wint_t>(letter));
  for (const Control& control : dialog.controls) {
    if (!pushable(control)) continue;
    const ButtonLabel label = button_label(control.text);
    if (label.mnemonic == std::string::npos) continue;
    const char32_t mark = cp850_to_unicode(static_cast<unsigned char>(label.text[label.mnemonic]));
    if (std::towlower(static_cast<wint_t>(mark)) == wanted) return &control;
  }
  return nullptr;
}

// ---- Message boxes -----------------------------------------------------------------

bool has_cancel(const Dialog& box) {
  return std::any_of(box.controls.begin(), box.controls.end(), [](const Control& c) {
    return c.id == MBID_CANCEL && c.controlClass == ControlClass::PushButton;
  });
}

// ---- Entry fields -------------------------------------------------------------------

Action edit_entry(const Key& key, const Control& field) {
  std::string text = field.text;
  std::size_t caret = std::min(field.caret, text.size());
  switch (key.kind) {
    case KeyKind::Character: {
      const auto byte = encode_cp850(key.character);
      if (!byte || text.size() >= field.textLimit) return refuse();
      text.insert(caret, 1, *byte);
      return edit(field, text, caret + 1);
    }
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

// ---- List boxes ----------------------------------------------------------------------

const ControlPlace* place_of(const ScreenLayout& layout, std::size_t index) {
  if (layout.dialogs.empty()) return nullptr;
  for (const ControlPlace& place : layout.dialogs.back().controls)
    if (place.index == index) return &place;
  return nullptr;
}

int shown_rows(const Control& control, const ControlPlace* place) {
  return place ? std::max(list_rows(control, place->rect), 1) : 1;
}

// Keeps line `line` in view, then selects it.
Action select_line(const Control& list, std::size_t line, ListView& view, int rows) {
  if (list.items.empty()) return none();
  line = std::min(line, list.items.size() - 1);
  const auto shown = static_cast<std::size_t>(rows);
  if (line < view.top) view.top = line;
  if (line >= view.top + shown) view.top = line - shown + 1;
  return select(list, line);
}

Action scroll_list(const Control& list, ListView& view, int rows, long lines) {
  const auto shown = static_cast<std::size_t>(rows);
  const std::size_t last = list.items.size() > shown ? list.items.size() - shown : 0;
  const long top =
      std::clamp<long>(static_cast<long>(view.top) + lines, 0, static_cast<long>(last));
  view.top = static_cast<std::size_t>(top);
  return none();
}

// The horizontal scroll bar: its left half scrolls left, its right half right.
Action scroll_sideways(const Control& list, ListView& view, bool left) {
  if (left) {
    view.column = view.column > HORIZONTAL_STEP ? view.column - HORIZONTAL_STEP : 0;
    return none();
  }
  std::size_t longest = 0;
  for (const auto& item : list.items) longest = std::max(longest, item.size());
  if (view.column + HORIZONTAL_STEP < longest) view.column += HORIZONTAL_STEP;
  return none();
}

Action open_directory(const Control& list, std::size_t line) {
  if (line >= list.items.size()) return refuse();
  Action action = event_action(EventKind::Dir);
  action.event.text = list.items[line];
  return action;
}

Action list_key(const Key& key, const Dialog& dialog, const Control& list,
                const ScreenLayout& layout, ViewState& views) {
  ListView& view = views.lists[list.hwnd];
  const int rows = shown_rows(list, place_of(layout, dialog.focus));
  const auto page = static_cast<std::size_t>(rows);
  const std::size_t current = list.selection < list.items.size() ? list.selection : view.top;
  const bool hasSelection = list.selection < list.items.size();
  switch (key.kind) {
    case KeyKind::Up:
      return select_line(list, hasSelection && current > 0 ? current - 1 : current, view, rows);
    case KeyKind::Down: return select_line(list, hasSelection ? current + 1 : current, view, rows);
    case KeyKind::PageUp: return select_line(list, current > page ? current - page : 0, view, rows);
    case KeyKind::PageDown: return select_line(list, current + page, view, rows);
    case KeyKind::Home: return select_line(list, 0, view, rows);
    case KeyKind::End: return select_line(list, list.items.size(), view, rows);
    case KeyKind::Left: return scroll_sideways(list, view, true);
    case KeyKind::Right: return scroll_sideways(list, view, false);
    case KeyKind::Enter:
      if (is_file_dialog_list(dialog, list, DID_DIRECTORY_LB)) return open_directory(list, current);
      return event_action(EventKind::Enter);
    default: return none();
  }
}

// ---- Drop-down lists -------------------------------------------------------------------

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

// ---- Popups ------------------------------------------------------------------------------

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
      // Move and the window list have no meaning on a terminal.
      return none();
  }
}

Action choose_popup_line(const Dialog& dialog, ViewState& view, std::size_t line) {
  const Popup popup = view.popup;
  view.popup = Popup{};
  if (popup.kind == PopupKind::SystemMenu)
    return line < popup.items.size() ? choose_command(dialog, popup.items[line]) : none();
  for (const Control& control : dialog.controls)
    if (control.hwnd == popup.owner) return choose_item(dialog, control, line);
  return none();
}

Action popup_key(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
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
      if (layout.popup && layout.popup->rect.contains(key.column, key.row)) {
        const std::size_t first =
            popup.selected >= static_cast<std::size_t>(layout.popup->rect.height)
                ? popup.selected - static_cast<std::size_t>(layout.popup->rect.height) + 1
                : 0;
        return choose_popup_line(
            dialog, view, first + static_cast<std::size_t>(key.row - layout.popup->rect.row));
      }
      view.popup = Popup{};
      return none();
    case KeyKind::Character:
      if (popup.kind == PopupKind::SystemMenu) {
        for (std::size_t i = 0; i < popup.items.size(); ++i) {
          const std::string_view name = system_command_name(popup.items[i]);
          if (std::towlower(static_cast<wint_t>(name.front())) ==
              std::towlower(static_cast<wint_t>(key.character)))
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

// ---- Mouse -----------------------------------------------------------------------------

Action click_list(const Key& key, const Dialog& dialog, const Control& list,
                  const ControlPlace& place, ViewState& views, ClickMemory& last,
                  Clock::time_point now) {
  ListView& view = views.lists[list.hwnd];
  const int rows = std::max(list_rows(list, place.rect), 1);
  const bool verticalBar = list.items.size() > static_cast<std::size_t>(rows);
  if (verticalBar && key.column == place.rect.column + place.rect.width - 1) {
    const int half = place.rect.row + rows / 2;
    return scroll_list(list, view, rows, key.row < half ? -rows : rows);
  }
  if (key.row - place.rect.row >= rows)
    return scroll_sideways(list, view, key.column < place.rect.column + place.rect.width / 2);
  const std::size_t line = view.top + static_cast<std::size_t>(key.row - place.rect.row);
  if (line >= list.items.size())
    return dialog.focus == place.index ? none() : focus(dialog, place.index);
  const bool doubleClick =
      last.hwnd == list.hwnd && last.line == line && now - last.when < DOUBLE_CLICK;
  last = ClickMemory{list.hwnd, line, now};
  if (doubleClick && is_file_dialog_list(dialog, list, DID_DIRECTORY_LB))
    return open_directory(list, line);
  return select(list, line);
}

Action mouse_press(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                   ViewState& view, ClickMemory& last, Clock::time_point now) {
  if (layout.dialogs.empty() || layout.tooSmall) return none();
  const DialogPlace& place = layout.dialogs.back();
  if (place.minimized)
    return place.rect.contains(key.column, key.row) ? system_command(SC_RESTORE) : none();
  if (place.systemMenuMarker && place.systemMenuMarker->contains(key.column, key.row))
    return open_system_menu(dialog, view);
  if (place.minimizeButton && place.minimizeButton->contains(key.column, key.row))
    return system_command(SC_MINIMIZE);
  for (auto it = place.controls.rbegin(); it != place.controls.rend(); ++it) {
    if (!it->rect.contains(key.column, key.row)) continue;
    const Control& control = dialog.controls[it->index];
    switch (control.controlClass) {
      case ControlClass::PushButton: return pushable(control) ? press(control.id) : refuse();
      case ControlClass::EntryField: {
        if (!control.enabled) return refuse();
        if (dialog.focus != it->index) return focus(dialog, it->index);
        const std::size_t scroll = view.entryScroll[control.hwnd];
        return edit(control, control.text,
                    std::min(scroll + static_cast<std::size_t>(key.column - it->rect.column),
                             control.text.size()));
      }
      case ControlClass::ListBox:
        if (!control.enabled) return refuse();
        if (dialog.focus != it->index) {
          // Focus first; the same click also picks the line, as a person expects.
          Action pick = click_list(key, dialog, control, *it, view, last, now);
          if (pick.kind == ActionKind::Select || pick.kind == ActionKind::Event) return pick;
          return focus(dialog, it->index);
        }
        return click_list(key, dialog, control, *it, view, last, now);
      case ControlClass::ComboBox:
        if (!control.enabled) return refuse();
        return open_drop_down(control, view);
      default: continue;  // statics let the click through
    }
  }
  return none();
}

Action wheel(const Key& key, const Dialog& dialog, const ScreenLayout& layout, ViewState& view) {
  if (layout.dialogs.empty()) return none();
  const long lines = key.kind == KeyKind::WheelUp ? -static_cast<long>(WHEEL_LINES)
                                                  : static_cast<long>(WHEEL_LINES);
  const ControlPlace* target = nullptr;
  for (const ControlPlace& place : layout.dialogs.back().controls) {
    const Control& control = dialog.controls[place.index];
    if (control.controlClass != ControlClass::ListBox) continue;
    if (place.rect.contains(key.column, key.row) || (!target && place.index == dialog.focus))
      target = &place;
  }
  if (!target) return none();
  const Control& list = dialog.controls[target->index];
  return scroll_list(list, view.lists[list.hwnd], std::max(list_rows(list, target->rect), 1),
                     lines);
}

}  // namespace

Action InputMapping::map(const Key& key, const Dialog& dialog, const ScreenLayout& layout,
                         ViewState& view, Clock::time_point now) {
  if (key.kind == KeyKind::Resize || key.kind == KeyKind::Redraw) return make(ActionKind::Redraw);
  if (key.kind == KeyKind::None || key.kind == KeyKind::Ignored) return none();
  // Nothing acts on a dialog that the person cannot see.
  if (layout.tooSmall) return refuse();
  if (view.popup.kind != PopupKind::None) return popup_key(key, dialog, layout, view);
  if (key.kind == KeyKind::Character && key.alt && key.character == U' ')
    return open_system_menu(dialog, view);
  if (key.kind == KeyKind::MousePress)
    return mouse_press(key, dialog, layout, view, lastClick_, now);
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
    if (current && current->controlClass == ControlClass::PushButton && key.character == U' ' &&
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

}  // namespace korvi::platform::tui

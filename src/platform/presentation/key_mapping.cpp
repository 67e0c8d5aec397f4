/*
 * Turns one key into one Action by handlers tried in a fixed order: an open popup takes every key,
 * then come Alt+Space, a minimized dialog, the dialog's mnemonics and the control with the focus.
 * The dialog and its controls are only read; a change to them is described in the Action and left
 * to the caller. The popup and a list's top line are view state and are changed here directly,
 * which is why opening a menu or moving its highlight returns Action::none() although something
 * happened.
 */
#include "platform/presentation/key_mapping.h"

#include <algorithm>
#include <cwctype>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/host/code_page.h"
#include "platform/presentation/control_text.h"
#include "platform/presentation/scroll_position.h"
#include "platform/window/system_commands.h"

namespace korvi::platform {
namespace {

// Letters compare without case as the C library's locale has it.
bool same_letter(char32_t a, char32_t b) {
  return std::towlower(static_cast<wint_t>(a)) == std::towlower(static_cast<wint_t>(b));
}

bool is_tab_stop(const Control& control) {
  return control.controlClass != ControlClass::Frame && control.visible && control.enabled &&
         (control.style & WS_TABSTOP) != 0;
}

// An index past the end of the controls means that nothing has the focus, and gives null.
const Control* focused_control(const Dialog& dialog) {
  return dialog.focus < dialog.controls.size() ? &dialog.controls[dialog.focus] : nullptr;
}

Action move_focus(const Dialog& dialog, bool forward) {
  const std::size_t count = dialog.controls.size();
  if (count == 0) return Action::none();
  // Without a focus the start is chosen so that the first step lands on an end of the list:
  // forward, count - 1 wraps to 0; backward, 0 wraps to count - 1.
  std::size_t index = dialog.focus < count ? dialog.focus : (forward ? count - 1 : 0);
  // The last of the `count` steps comes back to the start, so a dialog whose only tab stop has the
  // focus gets a focus action for that same control.
  for (std::size_t step = 0; step < count; ++step) {
    // `count` is added before 1 is taken away because the index is unsigned and would wrap below
    // zero.
    index = forward ? (index + 1) % count : (index + count - 1) % count;
    if (is_tab_stop(dialog.controls[index])) return Action::focus(dialog, index);
  }
  return Action::none();
}

// When two buttons share a letter, the first pushable one in control order wins. Label bytes are
// in code page 850 and the typed letter is Unicode, so the byte is converted before they are
// compared.
const Control* mnemonic_button(const Dialog& dialog, char32_t letter) {
  for (const Control& control : dialog.controls) {
    if (!pushable(control)) continue;
    const ButtonLabel label = button_label(control.text);
    if (label.mnemonic == std::string::npos) continue;
    const unsigned char mark = static_cast<unsigned char>(label.text[label.mnemonic]);
    if (same_letter(cp850_to_unicode(mark), letter)) return &control;
  }
  return nullptr;
}

bool has_cancel(const Dialog& box) {
  return std::any_of(box.controls.begin(), box.controls.end(), [](const Control& c) {
    return c.id == MBID_CANCEL && c.controlClass == ControlClass::PushButton;
  });
}

bool has_command(const Dialog& dialog, USHORT command) {
  return std::find(dialog.systemMenu.begin(), dialog.systemMenu.end(), command) !=
         dialog.systemMenu.end();
}

// Edits a copy of the text and returns it whole with the new caret; the field itself is untouched.
// Each character is one byte, so the caret steps by one. An edit that cannot be made is refused,
// while a caret key at either end just leaves the caret where it is.
Action edit_entry(const Key& key, const Control& field) {
  std::string text = field.text;
  // A caret beyond the end of the text is pulled back to it, since insert() and erase() throw on a
  // position outside the string.
  std::size_t caret = std::min(field.caret, text.size());
  switch (key.kind) {
    case KeyKind::Character: {
      const auto byte = encode_cp850(key.character);
      if (!byte || text.size() >= field.textLimit) return Action::refuse();
      text.insert(caret, 1, *byte);
      return Action::edit(field, text, caret + 1);
    }
    case KeyKind::Backspace:
      if (caret == 0) return Action::refuse();
      text.erase(caret - 1, 1);
      return Action::edit(field, text, caret - 1);
    case KeyKind::Delete:
      if (caret >= text.size()) return Action::refuse();
      text.erase(caret, 1);
      return Action::edit(field, text, caret);
    case KeyKind::Left: return Action::edit(field, text, caret == 0 ? 0 : caret - 1);
    case KeyKind::Right: return Action::edit(field, text, std::min(caret + 1, text.size()));
    case KeyKind::Home: return Action::edit(field, text, 0);
    case KeyKind::End: return Action::edit(field, text, text.size());
    default: return Action::none();
  }
}

std::size_t popup_length(const Dialog& dialog, const Popup& popup) {
  if (popup.kind == PopupKind::SystemMenu) return popup.items.size();
  for (const Control& control : dialog.controls)
    if (control.hwnd == popup.owner) return control.items.size();
  return 0;
}

}  // namespace

Action Action::of(ActionKind kind, HWND hwnd, std::size_t index) {
  Action action;
  action.kind = kind;
  action.hwnd = hwnd;
  action.index = index;
  return action;
}

Action Action::focus(const Dialog& dialog, std::size_t index) {
  return of(ActionKind::Focus, dialog.hwnd, index);
}

Action Action::edit(const Control& field, std::string text, std::size_t caret) {
  Action action = of(ActionKind::Edit, field.hwnd);
  action.text = std::move(text);
  action.caret = caret;
  return action;
}

Action Action::select(const Control& control, std::size_t index) {
  return of(ActionKind::Select, control.hwnd, index);
}

Action Action::move(const Dialog& dialog, LONG x, LONG y) {
  Action action = of(ActionKind::Move, dialog.hwnd);
  action.x = x;
  action.y = y;
  return action;
}

bool pushable(const Control& control) {
  return control.controlClass == ControlClass::PushButton && control.visible && control.enabled;
}

bool is_file_dialog_list(const Dialog& dialog, const Control& control, USHORT id) {
  return dialog.kind == DialogKind::FileDialog && control.id == id;
}

Action select_line(const Control& list, std::size_t line, std::size_t& top, int rows) {
  if (list.items.empty()) return Action::none();
  line = std::min(line, list.items.size() - 1);
  top = keep_in_view(top, line, static_cast<std::size_t>(std::max(rows, 1)));
  return Action::select(list, line);
}

void scroll_lines(const Control& list, std::size_t& top, int rows, long lines) {
  // Signed arithmetic stops a scroll at the first line: top 2 moved by -5 gives 0, where an
  // unsigned sum would wrap to a huge line.
  const long moved = std::max(static_cast<long>(top) + lines, 0L);
  top = clamp_top_line(static_cast<std::size_t>(moved), list.items.size(), rows);
}

Action open_system_menu(const Dialog& dialog, Popup& popup) {
  if (dialog.systemMenu.empty()) return Action::refuse();
  popup = Popup{PopupKind::SystemMenu, dialog.hwnd, 0, dialog.systemMenu};
  return Action::none();
}

// The highlight starts on the selected item, or on the first when nothing is selected. The popup's
// own items stay empty, because popup_length() and menu_lines() find the lines through the owner's
// window handle.
Action open_drop_down(const Control& combo, Popup& popup) {
  popup = Popup{PopupKind::DropDown,
                combo.hwnd,
                combo.selection < combo.items.size() ? combo.selection : 0,
                {}};
  return Action::none();
}

Action KeyMapping::event(EventKind kind) const {
  Action action;
  action.kind = ActionKind::Event;
  action.event.kind = kind;
  action.event.origin = origin_;
  return action;
}

Action KeyMapping::press(USHORT id) const {
  Action action = event(EventKind::Press);
  action.event.id = id;
  return action;
}

Action KeyMapping::system_command(USHORT command) const {
  Action action = event(EventKind::SysCommand);
  action.event.command = command;
  return action;
}

// The line can be past the end, as when Enter is pressed in an empty directory list; that is
// refused.
Action KeyMapping::open_directory(const Control& list, std::size_t line) const {
  if (line >= list.items.size()) return Action::refuse();
  Action action = event(EventKind::Dir);
  action.event.text = list.items[line];
  return action;
}

// Restore and Minimize become events only when they would change the dialog's state; otherwise
// nothing happens.
Action KeyMapping::choose_command(const Dialog& dialog, USHORT command) const {
  switch (command) {
    case SC_RESTORE: return dialog.minimized ? system_command(SC_RESTORE) : Action::none();
    case SC_MINIMIZE: return dialog.minimized ? Action::none() : system_command(SC_MINIMIZE);
    // A message box is judged by its Cancel button, any other kind of dialog by whether its system
    // menu lists Close.
    case SC_CLOSE:
      // Where there is no Close, a close asked for (the host's, Alt+F4) is an
      // item that is not there: refused with the beep, the dialog waits on.
      if (dialog.kind == DialogKind::MessageBox ? !has_cancel(dialog)
                                                : !has_command(dialog, SC_CLOSE))
        return Action::refuse();
      return system_command(SC_CLOSE);
    default:
      // The window list: there is only the one program.
      return Action::none();
  }
}

Action KeyMapping::choose_item(const Dialog& dialog, const Control& combo,
                               std::size_t index) const {
  // combo_key() relies on this: Down on the last item asks for one past the end and gets none.
  if (index >= combo.items.size()) return Action::none();
  // The drive list of a file dialog sends an event with the item's first character, "C" for "C:",
  // instead of a selection. An empty item has no such character and is refused.
  if (is_file_dialog_list(dialog, combo, DID_DRIVE_CB)) {
    if (combo.items[index].empty()) return Action::refuse();
    Action action = event(EventKind::Drive);
    action.event.text = combo.items[index].substr(0, 1);
    return action;
  }
  return Action::select(combo, index);
}

Action KeyMapping::choose_popup_line(const Dialog& dialog, Popup& popup, std::size_t line,
                                     KeyScreen& screen) const {
  // A greyed command does nothing; its menu stays open.
  if (popup.kind == PopupKind::SystemMenu && line < popup.items.size() &&
      !system_command_enabled(dialog, popup.items[line]))
    return Action::none();
  // The popup is closed before the choice is carried out, so everything below must read the copy.
  // `line` is passed by value and survives the reset even when it came from popup.selected.
  const Popup chosen = popup;
  popup = Popup{};
  if (chosen.kind == PopupKind::SystemMenu) {
    if (line >= chosen.items.size()) return Action::none();
    // Move is caught here because choose_command() has no case for it and would return none; the
    // screen supplies the action instead.
    if (chosen.items[line] == SC_MOVE) return screen.move_dialog(dialog);
    return choose_command(dialog, chosen.items[line]);
  }
  for (const Control& control : dialog.controls)
    if (control.hwnd == chosen.owner) return choose_item(dialog, control, line);
  return Action::none();
}

Action KeyMapping::popup_key(const Key& key, const Dialog& dialog, Popup& popup,
                             KeyScreen& screen) const {
  const std::size_t length = popup_length(dialog, popup);
  switch (key.kind) {
    case KeyKind::Up:
      if (popup.selected > 0) --popup.selected;
      return Action::none();
    case KeyKind::Down:
      // Adding to `selected` rather than subtracting from `length` keeps this right for an empty
      // popup. The highlight stops at the last line and does not wrap.
      if (popup.selected + 1 < length) ++popup.selected;
      return Action::none();
    case KeyKind::Home: popup.selected = 0; return Action::none();
    case KeyKind::End: popup.selected = length == 0 ? 0 : length - 1; return Action::none();
    case KeyKind::Enter: return choose_popup_line(dialog, popup, popup.selected, screen);
    case KeyKind::Escape:
    case KeyKind::Tab:
    case KeyKind::BackTab: popup = Popup{}; return Action::none();
    case KeyKind::Character:
      // A command's mnemonic chooses it.
      if (popup.kind == PopupKind::SystemMenu) {
        const std::vector<MenuLine> lines = menu_lines(dialog, popup);
        for (std::size_t i = 0; i < lines.size(); ++i) {
          // A line without a mnemonic holds npos, which is never below the size, so this one test
          // skips it and also guards the index used next.
          if (lines[i].mnemonic >= lines[i].text.size()) continue;
          const auto letter = static_cast<unsigned char>(lines[i].text[lines[i].mnemonic]);
          // System command labels are plain ASCII, so the byte already equals its Unicode value
          // and needs no conversion, unlike a button's text.
          if (same_letter(letter, key.character))
            return choose_popup_line(dialog, popup, i, screen);
        }
      }
      return Action::none();
    default: return Action::none();
  }
}

Action KeyMapping::list_key(const Key& key, const Dialog& dialog, const Control& list,
                            KeyScreen& screen) const {
  // This must stay a reference: select_line() moves the screen's own top line through it.
  std::size_t& top = screen.list_top(list);
  const int rows = std::max(screen.list_rows(list), 1);
  const auto page = static_cast<std::size_t>(rows);
  const bool hasSelection = list.selection < list.items.size();
  // Without a selection the top line in view is the starting point, and Up or Down selects that
  // line itself instead of stepping past it.
  const std::size_t current = hasSelection ? list.selection : top;
  switch (key.kind) {
    case KeyKind::Up:
      return select_line(list, hasSelection && current > 0 ? current - 1 : current, top, rows);
    case KeyKind::Down: return select_line(list, hasSelection ? current + 1 : current, top, rows);
    case KeyKind::PageUp: return select_line(list, current > page ? current - page : 0, top, rows);
    case KeyKind::PageDown: return select_line(list, current + page, top, rows);
    case KeyKind::Home: return select_line(list, 0, top, rows);
    case KeyKind::End: return select_line(list, list.items.size(), top, rows);
    case KeyKind::Left:
    case KeyKind::Right:
      screen.scroll_sideways(list, key.kind == KeyKind::Left);
      return Action::none();
    case KeyKind::Enter:
      // In a file dialog's directory list Enter opens the current line; in other lists it is the
      // dialog's own Enter.
      if (is_file_dialog_list(dialog, list, DID_DIRECTORY_LB)) return open_directory(list, current);
      return event(EventKind::Enter);
    default: return Action::none();
  }
}

// Returning none with no popup open tells dialog_key() that the key had no use here, and it goes
// on with it: Up on the first item then moves the focus back.
Action KeyMapping::combo_key(const Key& key, const Dialog& dialog, const Control& combo,
                             Popup& popup) const {
  const std::size_t current = combo.selection < combo.items.size() ? combo.selection : 0;
  switch (key.kind) {
    case KeyKind::Up:
      return current == 0 ? Action::none() : choose_item(dialog, combo, current - 1);
    case KeyKind::Down:
      if (key.alt) return open_drop_down(combo, popup);
      // With nothing selected, Down picks the first item.
      return choose_item(dialog, combo, combo.selection < combo.items.size() ? current + 1 : 0);
    case KeyKind::Enter: return open_drop_down(combo, popup);
    default: return Action::none();
  }
}

Action KeyMapping::dialog_key(const Key& key, const Dialog& dialog, Popup& popup,
                              KeyScreen& screen) const {
  const Control* current = focused_control(dialog);
  const bool inEntry = current && current->controlClass == ControlClass::EntryField;
  switch (key.kind) {
    case KeyKind::Tab: return move_focus(dialog, true);
    case KeyKind::BackTab: return move_focus(dialog, false);
    case KeyKind::Escape:
      // A message box without a Cancel button cannot be left by Escape.
      if (dialog.kind == DialogKind::MessageBox && !has_cancel(dialog)) return Action::refuse();
      return event(EventKind::Escape);
    default: break;
  }
  // In an entry field a plain character is text, so a mnemonic there needs Alt; elsewhere the
  // letter alone is enough.
  if (key.kind == KeyKind::Character && (key.alt || !inEntry)) {
    if (const Control* button = mnemonic_button(dialog, key.character)) return press(button->id);
    // Refusing here also keeps an unmatched Alt+letter from being typed into an entry field
    // further down.
    if (key.alt) return Action::refuse();
    // Space presses the focused button only after the mnemonics have been tried, and only while
    // the button is still visible and enabled.
    if (current && current->controlClass == ControlClass::PushButton && key.character == U' ' &&
        pushable(*current))
      return press(current->id);
    return Action::none();
  }
  if (inEntry) {
    if (key.kind == KeyKind::Enter) return event(EventKind::Enter);
    return edit_entry(key, *current);
  }
  if (current && current->controlClass == ControlClass::ListBox)
    return list_key(key, dialog, *current, screen);
  if (current && current->controlClass == ControlClass::ComboBox) {
    Action action = combo_key(key, dialog, *current, popup);
    // Opening the list returns none but sets the popup, so both are tested. With the action alone,
    // the Enter that opens the list would fall through and also send the dialog's Enter event.
    if (action.kind != ActionKind::None || popup.kind != PopupKind::None) return action;
  }
  switch (key.kind) {
    case KeyKind::Enter: return event(EventKind::Enter);
    case KeyKind::Up:
    case KeyKind::Left: return move_focus(dialog, false);
    case KeyKind::Down:
    case KeyKind::Right: return move_focus(dialog, true);
    default: return Action::none();
  }
}

// The order matters: Alt+Space is tested before the minimized state, so a minimized dialog can
// still open its system menu. Any other key but Enter, which restores it, does nothing there.
Action KeyMapping::map(const Key& key, const Dialog& dialog, Popup& popup,
                       KeyScreen& screen) const {
  if (popup.kind != PopupKind::None) return popup_key(key, dialog, popup, screen);
  if (key.kind == KeyKind::Character && key.alt && key.character == U' ')
    return open_system_menu(dialog, popup);
  if (dialog.minimized)
    return key.kind == KeyKind::Enter ? system_command(SC_RESTORE) : Action::none();
  return dialog_key(key, dialog, popup, screen);
}

}  // namespace korvi::platform

// The user's input on the waiting dialog or message box: what the dialog
// manager does with a push, a typed text, a system-menu command or a key.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/api/pmwin.h"
#include "platform/window/system_commands.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

// A button's text as the user reads it: without "~", in lower case.
std::string plain_text(const std::string& text) {
  std::string plain;
  for (char c : text) {
    if (c != '~') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return plain;
}

std::string button_name(const InputEvent& event) {
  return event.id != 0 ? std::to_string(event.id) : "\"" + event.text + "\"";
}

// Finds the push button an event names; null when there is none.
Control* find_button(Dialog& dialog, const InputEvent& event) {
  std::string wanted = plain_text(event.text);
  for (Control& control : dialog.controls) {
    if (control.controlClass != ControlClass::PushButton) continue;
    bool named = event.id != 0 ? control.id == event.id : plain_text(control.text) == wanted;
    if (named) return &control;
  }
  return nullptr;
}

void reject(Dialog& waiting, const InputEvent& event, const std::string& why) {
  if (Backend* backend = active_backend()) backend->reject(event, waiting, why);
  end_input();
}

void push(Dialog& dialog, Control& button) {
  auto index = static_cast<std::size_t>(&button - dialog.controls.data());
  dialog.focus = index;
  if (dialog.kind == DialogKind::MessageBox) {
    dialog.result = button.id;
    dialog.dismissed = true;
    return;
  }
  send_to_dialog(dialog, WM_COMMAND, MPFROMSHORT(button.id),
                 MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
}

void press(Dialog& dialog, const InputEvent& event) {
  Control* button = find_button(dialog, event);
  if (button == nullptr) return reject(dialog, event, "no push button " + button_name(event));
  if (!button->visible)
    return reject(dialog, event, "push button " + button_name(event) + " is hidden");
  if (!button->enabled) {
    return reject(dialog, event, "push button " + button_name(event) + " is disabled");
  }
  push(dialog, *button);
}

void type(Dialog& dialog, const InputEvent& event) {
  Control* field = find_item(dialog, event.id);
  if (field == nullptr || field->controlClass != ControlClass::EntryField) {
    return reject(dialog, event, "no entry field " + std::to_string(event.id));
  }
  if (!field->visible || !field->enabled) {
    return reject(dialog, event, "entry field " + std::to_string(event.id) + " cannot take input");
  }
  user_edit_entry(field->hwnd, event.text, event.text.size());
}

// A message box's Cancel answers Close and Esc; without one they cannot be done.
void cancel_message_box(Dialog& box, const InputEvent& event) {
  Control* cancel = find_item(box, MBID_CANCEL);
  if (cancel == nullptr) return reject(box, event, "the message box has no Cancel button");
  push(box, *cancel);
}

void system_command(Dialog& dialog, const InputEvent& event) {
  if (dialog.kind == DialogKind::MessageBox) {
    if (event.command == SC_CLOSE) return cancel_message_box(dialog, event);
    return reject(dialog, event, "a message box cannot be minimized or restored");
  }
  const auto& menu = dialog.systemMenu;
  bool inMenu = std::find(menu.begin(), menu.end(), event.command) != menu.end();
  switch (event.command) {
    case SC_CLOSE:
      if (!inMenu) return reject(dialog, event, "the dialog has no Close in a system menu");
      break;
    case SC_MINIMIZE:
      if (dialog.minimized) return reject(dialog, event, "the dialog is minimized already");
      if (!system_command_enabled(dialog, SC_MINIMIZE)) {
        return reject(dialog, event, "the dialog cannot be minimized");
      }
      break;
    case SC_RESTORE:
      if (!dialog.minimized) return reject(dialog, event, "the dialog is not minimized");
      break;
    default: break;
  }
  send_to_dialog(dialog, WM_SYSCOMMAND, MPFROMSHORT(event.command),
                 MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

// Enter pushes the focused push button, else the default one (a message
// box's first); nothing when neither can be pushed.
void enter(Dialog& dialog) {
  auto pushable = [](const Control* c) {
    return c != nullptr && c->controlClass == ControlClass::PushButton && c->visible && c->enabled;
  };
  Control* focused = dialog.focus == NO_INDEX ? nullptr : &dialog.controls[dialog.focus];
  if (pushable(focused)) return push(dialog, *focused);
  Control* fallback = dialog.defaultButton == 0 ? nullptr : find_item(dialog, dialog.defaultButton);
  if (pushable(fallback)) push(dialog, *fallback);
}

void escape(Dialog& dialog, const InputEvent& event) {
  if (dialog.kind == DialogKind::MessageBox) return cancel_message_box(dialog, event);
  send_to_dialog(dialog, WM_COMMAND, MPFROMSHORT(static_cast<USHORT>(DID_CANCEL)),
                 MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
}

void timer(const InputEvent& event) {
  Dialog* target = find_dialog(event.hwnd);
  if (target == nullptr) return;
  const auto& timers = running_timers();
  bool running = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
    return t.hwnd == event.hwnd && t.id == event.timerId;
  });
  if (running) send_to_dialog(*target, WM_TIMER, MPFROMLONG(event.timerId), MPVOID);
}

void file_dialog_action(Dialog& dialog, const InputEvent& event) {
  if (dialog.kind != DialogKind::FileDialog) return reject(dialog, event, "not a file dialog");
  std::string why = event.kind == EventKind::Drive ? file_dialog_choose_drive(dialog, event.text)
                                                   : file_dialog_open_directory(dialog, event.text);
  if (!why.empty()) reject(dialog, event, why);
}

}  // namespace

void apply_event(Dialog& waiting, const InputEvent& event) {
  switch (event.kind) {
    case EventKind::Press: return press(waiting, event);
    case EventKind::Type:
      if (waiting.kind == DialogKind::MessageBox)
        return reject(waiting, event, "a message box has no entry field");
      return type(waiting, event);
    case EventKind::SysCommand: return system_command(waiting, event);
    case EventKind::Escape: return escape(waiting, event);
    case EventKind::Enter: return enter(waiting);
    case EventKind::Drive:
    case EventKind::Dir: return file_dialog_action(waiting, event);
    case EventKind::Timer: return timer(event);
    case EventKind::Wait:
    case EventKind::EndOfInput: return;
  }
}

}  // namespace korvi::platform

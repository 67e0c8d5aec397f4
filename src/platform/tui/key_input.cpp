/*
 * Reads curses input and turns it into Key values. KeyReader::read first hands out a release left
 * over from the previous click, and otherwise calls read_one, which waits for a code and passes it
 * to function_key or character_key according to what curses reports. KeyKind::None means that the
 * time ran out or the read failed, whereas Ignored means that something arrived which has no use
 * here.
 */
#include "platform/tui/key_input.h"

// Has to come before curses.h, which declares get_wch only when wide characters are asked for.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace korvi::platform::tui {
namespace {

constexpr wint_t ESCAPE_CODE = 27;
constexpr wint_t TAB_CODE = '\t';
constexpr wint_t RETURN_CODE = '\r';
constexpr wint_t LINE_FEED_CODE = '\n';
constexpr wint_t BACKSPACE_CODE = 8;
// Many terminals send 127 for the Backspace key, so it is treated like code 8; the Delete key
// proper arrives as KEY_DC.
constexpr wint_t DELETE_CODE = 127;
constexpr wint_t REDRAW_CODE = 12;  // Ctrl+L
constexpr wint_t FIRST_PRINTABLE = 32;
// Alt+key arrives as Esc and the key at once; a lone Esc has nothing behind it.
constexpr int ALT_FOLLOW_MS = 30;

Key function_key(wint_t code, bool& released) {
  switch (code) {
    case KEY_BTAB: return {KeyKind::BackTab};
    case KEY_ENTER: return {KeyKind::Enter};
    case KEY_UP: return {KeyKind::Up};
    case KEY_DOWN: return {KeyKind::Down};
    case KEY_LEFT: return {KeyKind::Left};
    case KEY_RIGHT: return {KeyKind::Right};
    case KEY_PPAGE: return {KeyKind::PageUp};
    case KEY_NPAGE: return {KeyKind::PageDown};
    case KEY_HOME: return {KeyKind::Home};
    case KEY_END: return {KeyKind::End};
    case KEY_BACKSPACE: return {KeyKind::Backspace};
    case KEY_DC: return {KeyKind::Delete};
    case KEY_RESIZE: return {KeyKind::Resize};
    case KEY_MOUSE: {
      MEVENT event;
      // Ignored rather than None, because input did arrive: TerminalDevice counts early None
      // results as a sign that the input has ended.
      if (getmouse(&event) != OK) return {KeyKind::Ignored};
      Key key{KeyKind::Ignored};
      key.x = event.x;
      key.y = event.y;
      if (event.bstate & BUTTON4_PRESSED)
        key.kind = KeyKind::WheelUp;
      else if (event.bstate & BUTTON5_PRESSED)
        key.kind = KeyKind::WheelDown;
      else if (event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))
        key.kind = KeyKind::MousePress;
      else if (event.bstate & BUTTON1_RELEASED)
        key.kind = KeyKind::MouseRelease;
      // A click that the terminal reports at once is a press and a release.
      if (event.bstate & BUTTON1_CLICKED) released = true;
      return key;
    }
    default: return {KeyKind::Ignored};
  }
}

Key character_key(wint_t code) {
  switch (code) {
    case TAB_CODE: return {KeyKind::Tab};
    case RETURN_CODE:
    case LINE_FEED_CODE: return {KeyKind::Enter};
    case BACKSPACE_CODE:
    case DELETE_CODE: return {KeyKind::Backspace};
    case REDRAW_CODE: return {KeyKind::Redraw};
    default: break;
  }
  if (code < FIRST_PRINTABLE) return {KeyKind::Ignored};
  Key key{KeyKind::Character};
  key.character = static_cast<char32_t>(code);
  return key;
}

}  // namespace

Key KeyReader::read(int timeoutMs) {
  if (pendingRelease_) {
    // Returned at once without touching the terminal, so the time limit does not apply. One
    // reported click thus takes two calls: MousePress, then MouseRelease at the same cell.
    Key release = *pendingRelease_;
    pendingRelease_.reset();
    return release;
  }
  bool released = false;
  Key key = read_one(timeoutMs, released);
  if (released) {
    pendingRelease_ = key;
    pendingRelease_->kind = KeyKind::MouseRelease;
  }
  return key;
}

Key KeyReader::read_one(int timeoutMs, bool& released) {
  timeout(timeoutMs);
  wint_t code = 0;
  const int kind = get_wch(&code);
  if (kind == ERR) return {KeyKind::None};
  if (kind == KEY_CODE_YES) return function_key(code, released);
  if (code != ESCAPE_CODE) return character_key(code);
  // The short limit replaces the caller's only for this one read, as each read_one sets its own
  // limit at the start. A lone Esc is therefore reported up to 30 ms late, while Esc followed at
  // once by x becomes x with alt set.
  timeout(ALT_FOLLOW_MS);
  wint_t next = 0;
  const int nextKind = get_wch(&next);
  if (nextKind == ERR) return {KeyKind::Escape};
  if (nextKind == KEY_CODE_YES) return function_key(next, released);
  Key key = character_key(next);
  key.alt = true;
  return key;
}

}  // namespace korvi::platform::tui

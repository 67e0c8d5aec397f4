// WinMessageBox: a modal box with a text and the buttons its style asks for,
// run on the same modal loop as a dialog. The answer is the pushed button's
// id (MBID_*); run_modal writes the transcript's msgbox line with it.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/pmwin.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

constexpr ULONG BUTTON_STYLE_MASK = 0x000F;
constexpr LONG BUTTON_WIDTH = 10 * CELL_WIDTH;
constexpr LONG BUTTON_HEIGHT = 2 * CELL_HEIGHT;
constexpr LONG MARGIN = 2 * CELL_WIDTH;
constexpr LONG MIN_TEXT_COLUMNS = 30;
// The platform's caption when the caller gives none.
constexpr const char* DEFAULT_CAPTION = "Error";

struct ButtonSpec {
  USHORT id;
  const char* text;
};

std::vector<ButtonSpec> buttons_for(ULONG style) {
  switch (style & BUTTON_STYLE_MASK) {
    case MB_OKCANCEL: return {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
    case MB_YESNO: return {{MBID_YES, "~Yes"}, {MBID_NO, "~No"}};
    default: return {{MBID_OK, "OK"}};
  }
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Text above a row of buttons, the box centred on the screen and no wider than it.
std::unique_ptr<Dialog> make_box(const std::string& text, const std::string& caption, HWND owner,
                                 ULONG style) {
  auto box = std::make_unique<Dialog>();
  box->kind = DialogKind::MessageBox;
  box->hwnd = new_handle();
  box->owner = owner;
  box->caption = caption;
  box->messageStyle = style;
  box->frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;

  std::vector<std::string> lines = lines_of(text);
  std::size_t columns = MIN_TEXT_COLUMNS;
  for (const auto& line : lines) columns = std::max(columns, line.size());
  std::vector<ButtonSpec> buttons = buttons_for(style);
  Size screen = current_backend().screen_size();
  LONG textWidth = static_cast<LONG>(columns) * CELL_WIDTH;
  LONG buttonsWidth = static_cast<LONG>(buttons.size()) * (BUTTON_WIDTH + MARGIN);
  LONG width = std::min(screen.cx, std::max(textWidth, buttonsWidth) + 2 * MARGIN);
  LONG textHeight = static_cast<LONG>(lines.size()) * CELL_HEIGHT;
  LONG height = std::min(screen.cy, textHeight + BUTTON_HEIGHT + 2 * MARGIN + TITLE_BAR_HEIGHT);
  box->frame = Rect{(screen.cx - width) / 2, (screen.cy - height) / 2, width, height};

  Control message;
  message.controlClass = ControlClass::Static;
  message.hwnd = new_handle();
  message.text = text;
  message.style = SS_TEXT | DT_WORDBREAK | WS_VISIBLE;
  message.rect = Rect{MARGIN, BUTTON_HEIGHT + MARGIN, width - 2 * MARGIN, textHeight};
  box->controls.push_back(message);

  LONG x = MARGIN;
  for (const ButtonSpec& spec : buttons) {
    Control button;
    button.controlClass = ControlClass::PushButton;
    button.id = spec.id;
    button.hwnd = new_handle();
    button.text = spec.text;
    button.style = WS_VISIBLE | WS_TABSTOP;
    button.rect = Rect{x, MARGIN / 2, BUTTON_WIDTH, BUTTON_HEIGHT};
    box->controls.push_back(button);
    x += BUTTON_WIDTH + MARGIN;
  }
  // The first button is the default one and has the focus.
  box->defaultButton = buttons.front().id;
  box->focus = 1;
  return box;
}

}  // namespace

}  // namespace korvi::platform

using namespace korvi::platform;

ULONG WinMessageBox(HWND /*parent*/, HWND owner, PCSZ text, PCSZ caption, USHORT /*id*/,
                    ULONG style) {
  std::string shownText = text != nullptr ? text : "";
  std::string shownCaption = caption != nullptr ? caption : DEFAULT_CAPTION;
  // The end of input answers DID_ERROR, which is MBID_ERROR.
  return run_modal(make_box(shownText, shownCaption, owner, style), nullptr);
}

// WinMessageBox: a modal box with a text and the buttons its style asks for,
// run on the same modal loop as a dialog. The answer is the pushed button's
// id (MBID_*); run_modal writes the transcript's msgbox line with it.
#include "platform/window/message_box.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/pmwin.h"
#include "platform/backend/line_breaking.h"
#include "platform/window/window_core.h"

namespace korvi::platform {
namespace {

constexpr ULONG BUTTON_STYLE_MASK = 0x000F;
constexpr ULONG ICON_STYLE_MASK = 0x00F0;
constexpr LONG BUTTON_WIDTH = 10 * CELL_WIDTH;
constexpr LONG BUTTON_HEIGHT = 2 * CELL_HEIGHT;
constexpr LONG ICON_WIDTH = 4 * CELL_WIDTH;
constexpr LONG ICON_HEIGHT = 2 * CELL_HEIGHT;
constexpr LONG MARGIN = 2 * CELL_WIDTH;
constexpr LONG MIN_TEXT_COLUMNS = 30;
// The widest box, in per cent of the screen: longer lines wrap.
constexpr LONG MAX_WIDTH_PERCENT = 60;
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

// MB_ERROR is the only icon style the installer asks for; the others show none.
std::optional<USHORT> picture_for(ULONG style) {
  if ((style & ICON_STYLE_MASK) == MB_ERROR) return SPTR_ICONERROR;
  return std::nullopt;
}

Control static_control(ULONG style, const Rect& rect) {
  Control control;
  control.controlClass = ControlClass::Static;
  control.hwnd = new_handle();
  control.style = style | WS_VISIBLE;
  control.rect = rect;
  return control;
}

}  // namespace

std::unique_ptr<Dialog> message_box_dialog(const std::string& text, const std::string& caption,
                                           HWND owner, ULONG style, Size screen) {
  auto box = std::make_unique<Dialog>();
  box->kind = DialogKind::MessageBox;
  box->hwnd = new_handle();
  box->owner = owner;
  box->caption = caption;
  box->messageStyle = style;
  box->frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;

  // The picture at the left, the text right of it wrapped in character
  // cells, the buttons centred below both. The window's font is narrower
  // than a cell: there the text may take fewer lines, and stands centred
  // beside the picture.
  const std::optional<USHORT> picture = picture_for(style);
  const LONG textLeft = MARGIN + (picture ? ICON_WIDTH + MARGIN : 0);
  const LONG widest = screen.cx * MAX_WIDTH_PERCENT / 100;
  const auto maxColumns =
      static_cast<std::size_t>(std::max<LONG>((widest - textLeft - MARGIN) / CELL_WIDTH, 1));
  const auto lines = break_lines(std::string_view(text), true, [&](std::string_view rest) {
    return std::min(rest.size(), maxColumns);
  });
  std::size_t columns = std::min<std::size_t>(MIN_TEXT_COLUMNS, maxColumns);
  for (const auto& line : lines) columns = std::max(columns, line.size());
  const std::vector<ButtonSpec> buttons = buttons_for(style);
  const auto buttonCount = static_cast<LONG>(buttons.size());
  const LONG buttonsWidth = buttonCount * BUTTON_WIDTH + (buttonCount - 1) * MARGIN;
  const LONG width =
      std::min(screen.cx, std::max(textLeft + static_cast<LONG>(columns) * CELL_WIDTH + MARGIN,
                                   buttonsWidth + 2 * MARGIN));
  const LONG textHeight = static_cast<LONG>(lines.size()) * CELL_HEIGHT;
  const LONG bodyHeight = std::max(textHeight, picture ? ICON_HEIGHT : 0);
  const LONG height =
      std::min(screen.cy, bodyHeight + BUTTON_HEIGHT + 2 * MARGIN + TITLE_BAR_HEIGHT);
  box->frame = Rect{(screen.cx - width) / 2, (screen.cy - height) / 2, width, height};

  // The text comes first: the transcript reads it there. Rows count from
  // the bottom; the picture stands at the top of the body beside the text.
  const LONG bodyBottom = BUTTON_HEIGHT + MARGIN;
  box->controls.push_back(static_control(
      SS_TEXT | DT_WORDBREAK | DT_VCENTER,
      Rect{textLeft, bodyBottom, std::max<LONG>(width - textLeft - MARGIN, 0), bodyHeight}));
  box->controls.back().text = text;

  // Centred on the cell grid, so that the terminal shows them centred too.
  LONG x = std::max<LONG>((width - buttonsWidth) / 2 / CELL_WIDTH * CELL_WIDTH, 0);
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
  if (picture) {
    box->controls.push_back(static_control(
        SS_SYSICON, Rect{MARGIN, bodyBottom + bodyHeight - ICON_HEIGHT, ICON_WIDTH, ICON_HEIGHT}));
    box->controls.back().resource = *picture;
  }
  // The first button is the default one and has the focus.
  box->defaultButton = buttons.front().id;
  box->focus = 1;
  return box;
}

}  // namespace korvi::platform

using namespace korvi::platform;

ULONG WinMessageBox(HWND /*parent*/, HWND owner, PCSZ text, PCSZ caption, USHORT /*id*/,
                    ULONG style) {
  std::string shownText = text != nullptr ? text : "";
  std::string shownCaption = caption != nullptr ? caption : DEFAULT_CAPTION;
  // The end of input answers DID_ERROR, which is MBID_ERROR.
  return run_modal(
      message_box_dialog(shownText, shownCaption, owner, style, current_backend().screen_size()),
      nullptr);
}

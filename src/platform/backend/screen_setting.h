// The emulated screen of the headless and graphical backends: KORVI_SCREEN=WxH
// pixels; when unset 1024x768 headless, and the window fits one to its display
// (gui/window_fit.h). A value that is not WxH, or outside 320x200 to
// 8192x8192, is reported in one line on standard error and 1024x768 is used.
#pragma once

#include <optional>
#include <string_view>

#include "platform/backend/window_model.h"

namespace korvi::platform {

inline constexpr LONG MIN_SCREEN_WIDTH = 320;
inline constexpr LONG MIN_SCREEN_HEIGHT = 200;
inline constexpr LONG MAX_SCREEN_SIDE = 8192;

// "WxH" as a size in range; nothing otherwise.
std::optional<Size> parse_screen_size(std::string_view text);

Size screen_size_from_environment();

// KORVI_SCREEN as asked (a value out of range: the line, and 1024x768);
// nothing when it is not set, and the screen is the backend's to choose.
std::optional<Size> screen_size_asked();

}  // namespace korvi::platform

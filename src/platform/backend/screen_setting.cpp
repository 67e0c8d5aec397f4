/*
 * Turns the text of KORVI_SCREEN into a screen size. Parsing gives no reason for a refusal;
 * screen_size_asked() tells an unset variable from a bad one, and screen_size_from_environment()
 * fills in the headless size for the unset case.
 */
#include "platform/backend/screen_setting.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace korvi::platform {

std::optional<Size> parse_screen_size(std::string_view text) {
  const std::size_t cross = text.find('x');
  if (cross == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<LONG> {
    LONG value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must use up its whole text: "800x600x2" splits at the first x, and "600x2" stops
    // early and is refused, as is a value too large for LONG.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
      return std::nullopt;
    return value;
  };
  const auto width = number(text.substr(0, cross));
  const auto height = number(text.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  if (*width < MIN_SCREEN_WIDTH || *height < MIN_SCREEN_HEIGHT || *width > MAX_SCREEN_SIDE ||
      *height > MAX_SCREEN_SIDE)
    return std::nullopt;
  return Size{*width, *height};
}

std::optional<Size> screen_size_asked() {
  const char* value = std::getenv("KORVI_SCREEN");
  if (value == nullptr || *value == '\0') return std::nullopt;
  // A bad value still yields a size, so the caller sees nothing only when the variable is unset or
  // empty.
  if (auto size = parse_screen_size(value)) return *size;
  std::fprintf(stderr,
               "korvinst: KORVI_SCREEN=%s is not WxH between %ldx%ld and %ldx%ld; using %ldx%ld\n",
               value, static_cast<long>(MIN_SCREEN_WIDTH), static_cast<long>(MIN_SCREEN_HEIGHT),
               static_cast<long>(MAX_SCREEN_SIDE), static_cast<long>(MAX_SCREEN_SIDE),
               static_cast<long>(HEADLESS_SCREEN_WIDTH), static_cast<long>(HEADLESS_SCREEN_HEIGHT));
  return Size{HEADLESS_SCREEN_WIDTH, HEADLESS_SCREEN_HEIGHT};
}

Size screen_size_from_environment() {
  return screen_size_asked().value_or(Size{HEADLESS_SCREEN_WIDTH, HEADLESS_SCREEN_HEIGHT});
}

}  // namespace korvi::platform

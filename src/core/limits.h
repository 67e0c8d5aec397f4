// The installer's limits, each named once. Several are quoted in the texts
// the user reads; each such text is checked against its limit where it is
// defined (static_assert with mentions), so that the two cannot part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/layout.h"

namespace korvi {

// Files an installer holds: the install manifest's entries.
inline constexpr std::uint32_t MAX_FILES = layout::MAX_FILES;

// targetPath: 255 characters and the terminator.
inline constexpr int TARGET_PATH_SIZE = 256;

// The longest path the user may type in the target field: the path step
// appends a backslash and the "." of its probe inside targetPath.
inline constexpr std::size_t MAX_TYPED_PATH_LENGTH = TARGET_PATH_SIZE - 1 - 2;

// An installed file's path (the target directory and the name) holds at most
// this many characters.
inline constexpr std::size_t MAX_OUTPUT_PATH_LENGTH = 399;

// A line of the message list holds at most this many characters.
inline constexpr std::size_t MAX_MESSAGE_LINE_LENGTH = 255;

// The path step formats its texts into storage of this size; the longest
// format has 78 characters besides a path of at most 255, so every text fits.
inline constexpr std::size_t MESSAGE_TEXT_SIZE = 400;

// True when `text` holds `number` in decimal, not as part of a longer number.
consteval bool mentions(std::string_view text, std::uint64_t number) {
  char digits[20] = {};
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  char written[20] = {};
  for (std::size_t i = 0; i < count; ++i) written[i] = digits[count - 1 - i];
  const std::string_view wanted(written, count);
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t at = text.find(wanted); at != std::string_view::npos;
       at = text.find(wanted, at + 1)) {
    const bool before = at > 0 && is_digit(text[at - 1]);
    const bool after = at + count < text.size() && is_digit(text[at + count]);
    if (!before && !after) return true;
  }
  return false;
}
static_assert(mentions("only 40 of them", 40) && !mentions("1400 bytes", 400) &&
              !mentions("4", 40));

}  // namespace korvi

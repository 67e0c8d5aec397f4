// Texts from the packager's UTF-8 into the installer's code page 850
// (glibc's iconv).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvpack {

// Where a text could not be converted: line and column (in characters) from 1.
struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

struct Converted {
  bool ok = false;
  std::string text;       // the code page 850 bytes, when ok
  TextPosition failedAt;  // the first character that has no place in code page 850, or is no UTF-8
};

// UTF-8 to code page 850. A byte-order mark at the start is dropped; with
// `crLf`, a line feed alone becomes CR LF (an existing CR LF stays).
Converted utf8_to_cp850(std::string_view utf8, bool crLf);

}  // namespace korvpack

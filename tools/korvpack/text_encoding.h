// Texts from the packager's UTF-8 into the installer's code page 850, by
// the installer's own boundary (platform/host/host_text.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvpack {

// Where a text could not be converted: line and column (in characters) from 1.
struct TextPosition {
  std::size_t line = 0;
  std::size_t column = 0;
};

// A character that has no place in code page 850, or a byte that is no
// UTF-8: where it stands and what it is ("U+20AC '€'", "the byte \xFF").
struct TextFault {
  TextPosition at;
  std::string what;
};

struct Converted {
  bool ok = false;
  std::string text;               // the code page 850 bytes, when ok
  TextPosition failedAt;          // the first fault's position
  std::vector<TextFault> faults;  // every one, in order
};

// UTF-8 to code page 850. A byte-order mark at the start is dropped; with
// `crLf`, a line feed alone becomes CR LF (an existing CR LF stays).
Converted utf8_to_cp850(std::string_view utf8, bool crLf);

}  // namespace korvpack

// Where the lines and texts that a backend shows in part stand, in the
// backend's own units (lines, cells or pixels): a list's top line, an open
// menu's first line, an entry field's scrolled text.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>

namespace korvi::platform {

// The lowest top line of a list of `lines` lines that shows `rows` (at least
// one): the one that puts the last line at the bottom.
std::size_t last_top_line(std::size_t lines, int rows);

// The top line of a list of `lines` lines that shows `rows` (at least one):
// no lower than keeps the last line at the bottom.
std::size_t clamp_top_line(std::size_t top, std::size_t lines, int rows);

// A list's top line while both the program (LM_SETTOPINDEX) and the user
// move it: a top index the program set since the one `seen` wins over the
// user's `top`.
void follow_program_top(std::size_t programTop, std::size_t& seen, std::size_t& top);

// The rows a menu of `lines` lines shows where `fit` rows fit below the
// place it opens at: at least one, even at the bottom of the screen.
int menu_rows(std::size_t lines, int fit);

// The first of `shown` lines of a menu whose `selected` line must be in
// view: the menu opens at its top and scrolls only past its last row.
std::size_t first_shown_line(std::size_t selected, std::size_t shown);

// The first unit shown of a text in `room` units (at least one) where the
// unit at `position` must stay in view: `first` moves no further than that
// asks.
template <std::integral N>
N keep_in_view(N first, N position, N room) {
  const N lowest = position + 1 > room ? position + 1 - room : N{0};
  return std::clamp(first, lowest, position);
}

}  // namespace korvi::platform

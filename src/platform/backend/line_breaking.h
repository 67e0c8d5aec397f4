// How a static text falls into lines, whatever measures it (characters on
// the terminal, font widths in pixels): broken at line feeds and, with word
// breaking, wrapped at the last blank that fits; a word longer than a line
// is cut where it stops fitting. Blanks at the end of a line are dropped, as
// are those that would start a wrapped line (an indent stays).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::platform {

// `fits(rest)` answers how many characters at the head of `rest` fit on one
// line; each line takes at least one character.
template <typename Char, typename Fits>
std::vector<std::basic_string<Char>> break_lines(std::basic_string_view<Char> text, bool wordBreak,
                                                 Fits fits) {
  constexpr Char LINE_FEED = '\n';
  constexpr Char BLANK = ' ';
  std::vector<std::basic_string<Char>> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find(LINE_FEED, start), text.size());
    std::basic_string_view<Char> paragraph = text.substr(start, end - start);
    if (!wordBreak) {
      lines.emplace_back(paragraph);
    } else {
      do {
        // The longest head that fits, cut back to its last blank when there is one.
        const std::size_t fit = fits(paragraph);
        std::size_t cut = paragraph.size();
        if (fit < paragraph.size()) {
          const std::size_t blank = paragraph.substr(0, fit + 1).rfind(BLANK);
          cut = blank == std::basic_string_view<Char>::npos || blank == 0
                    ? std::max<std::size_t>(fit, 1)
                    : blank;
        }
        std::basic_string<Char> line(paragraph.substr(0, cut));
        while (!line.empty() && line.back() == BLANK) line.pop_back();
        lines.push_back(std::move(line));
        paragraph.remove_prefix(cut);
        while (!paragraph.empty() && paragraph.front() == BLANK) paragraph.remove_prefix(1);
      } while (!paragraph.empty());
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace korvi::platform

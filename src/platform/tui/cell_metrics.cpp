/*
 * Divides a list box's rectangle into text rows, arrows, tracks and thumbs counted in terminal
 * cells, and turns a pen offset in an entry field into a caret index. The constructor sets the
 * inherited Metrics fields to the terminal's values.
 */
#include "platform/tui/cell_metrics.h"

#include <algorithm>

#include "platform/api/pmwin.h"

namespace korvi::platform::tui {
namespace {

constexpr int SIDEWAYS_STEP = 4;  // characters

// The one cell of a track of `track` cells that the thumb takes when `offset`
// of `last` is scrolled (none scrolled: the first).
int thumb_cell(std::size_t offset, std::size_t last, int track) {
  if (last == 0 || track <= 0) return 0;
  // Scales so that offset 0 gives cell 0 and the last offset gives track - 1: offset 5 of 10 on a
  // track of 5 is 5 * 4 / 10 = 2. The min holds an offset beyond the last one on the track.
  return static_cast<int>(std::min(offset, last) * static_cast<std::size_t>(track - 1) / last);
}

}  // namespace

CellMetrics::CellMetrics(bool roundBrackets) : disabledInRoundBrackets(roundBrackets) {
  sidewaysStep = SIDEWAYS_STEP;
  fieldTextInset = 0;
  movesDialogs = false;
  restoreWithOneClick = true;
}

ListParts CellMetrics::list_parts(const Control& list, const ScreenRect& rect,
                                  const ListScroll& scroll) const {
  ListParts parts;
  parts.itemHeight = 1;
  // Needs two rows, so that the bar does not take the only line of text.
  parts.horizontal = (list.style & LS_HORZSCROLL) && rect.height >= 2;
  parts.rows = rect.height - (parts.horizontal ? 1 : 0);
  const bool vertical =
      list.items.size() > static_cast<std::size_t>(parts.rows) && rect.height >= 2;
  parts.text = {rect.x, rect.y, rect.width - (vertical ? 1 : 0), parts.rows};
  std::size_t longest = 0;
  for (const auto& item : list.items) longest = std::max(longest, item.size());
  parts.longest = static_cast<int>(longest);
  // Counted against the width left beside the vertical bar: a longest line of 30 in 20 columns
  // scrolls at most 10.
  parts.lastOffset = std::max(parts.longest - parts.text.width, 0);
  if (vertical) {
    const int column = rect.right() - 1;
    const int track = parts.rows - 2;
    parts.upArrow = {column, rect.y, 1, 1};
    parts.downArrow = {column, rect.y + parts.rows - 1, 1, 1};
    parts.verticalTrack = {column, rect.y + 1, 1, std::max(track, 0)};
    if (track > 0) {
      const std::size_t shown = static_cast<std::size_t>(parts.rows);
      // Cannot wrap or be zero: a vertical bar exists only with more items than rows.
      const std::size_t last = list.items.size() - shown;
      parts.verticalThumb = {column, rect.y + 1 + thumb_cell(scroll.top, last, track), 1, 1};
    }
  }
  if (parts.horizontal) {
    const int row = rect.bottom() - 1;
    const int width = parts.text.width;
    const int track = width - 2;
    parts.leftArrow = {rect.x, row, 1, 1};
    parts.rightArrow = {rect.x + width - 1, row, 1, 1};
    parts.horizontalTrack = {rect.x + 1, row, std::max(track, 0), 1};
    if (track > 0)
      parts.horizontalThumb = {rect.x + 1 +
                                   thumb_cell(static_cast<std::size_t>(std::max(scroll.offset, 0)),
                                              static_cast<std::size_t>(parts.lastOffset), track),
                               row, 1, 1};
  }
  return parts;
}

std::size_t CellMetrics::caret_at(const Control& field, int pen) const {
  return std::min(static_cast<std::size_t>(std::max(pen, 0)), field.text.size());
}

}  // namespace korvi::platform::tui

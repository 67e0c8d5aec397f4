// The terminal's units: cells. A list box's lines are one row each, its
// scroll bars a column and a row of arrow, track and thumb cells; a click in
// an entry field puts the caret on the character of its cell; a sideways step
// is four characters. A terminal moves no dialog, and a click brings a
// minimized one back. The terminal's own looks come with it: a disabled push
// button in round brackets where the terminal can show it neither grey nor dim.
#pragma once

#include "platform/presentation/metrics.h"

namespace korvi::platform::tui {

class CellMetrics final : public Metrics {
 public:
  explicit CellMetrics(bool disabledInRoundBrackets = false);
  ListParts list_parts(const Control& list, const ScreenRect& rect,
                       const ListScroll& scroll) const override;
  std::size_t caret_at(const Control& field, int pen) const override;

  bool disabledInRoundBrackets = false;
};

}  // namespace korvi::platform::tui

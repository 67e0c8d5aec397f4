// The screen's own units, for everything that the pointer and the keys do
// alike on every screen: a list box's parts (where its lines, arrows, tracks
// and thumbs stand), where a click in an entry field puts the caret, how far
// a sideways step scrolls, and what the screen can do that another cannot.
// The terminal's metrics count cells; the window's measure pixels with the
// dialog font.
#pragma once

#include <cstddef>

#include "platform/backend/window_model.h"
#include "platform/presentation/screen_layout.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform {

// The parts of a list box, in the same units as its place. A part a screen
// does not show is empty (it contains no point).
struct ListParts {
  ScreenRect text;     // where the lines stand
  int rows = 0;        // lines that fit
  int itemHeight = 1;  // one line's height
  ScreenRect upArrow, downArrow, verticalTrack, verticalThumb;
  bool horizontal = false;
  ScreenRect leftArrow, rightArrow, horizontalTrack, horizontalThumb;
  int longest = 0;     // the widest line
  int lastOffset = 0;  // how far the list scrolls sideways: its widest line's end in view
};

class Metrics {
 public:
  virtual ~Metrics() = default;

  virtual ListParts list_parts(const Control& list, const ScreenRect& rect,
                               const ListScroll& scroll) const = 0;
  // The character of `field` whose place holds `pen` (from the text's left
  // edge, scrolled text included): where a click puts the caret.
  virtual std::size_t caret_at(const Control& field, int pen) const = 0;

  int sidewaysStep = 1;      // what an arrow of a horizontal scroll bar or Left/Right scrolls
  int fieldTextInset = 0;    // from an entry field's left edge to its text
  bool movesDialogs = true;  // Move of the system menu and a drag on the title bar
  bool restoreWithOneClick = false;  // a minimized dialog: else a double click restores it
};

}  // namespace korvi::platform

#include "ui/progress_bar.h"

#include <cstdint>

#include "core/process_records.h"
#include "platform/api/pmgpi.h"
#include "platform/api/pmwin.h"
#include "ui/frame_painting.h"

namespace korvi {
namespace {

// The bar starts 6 pixels inside the border; its full length leaves room for
// both borders and 11 pixels of panel edge.
constexpr LONG BAR_INSET = 6;
constexpr LONG BAR_SLACK = 11;
constexpr LONG BAR_BOTTOM_DIVISOR = 7;
constexpr LONG BAR_TOP_DIVISOR = 5;

}  // namespace

void draw_progress_bar(LONG value, LONG maximum) {
  // A maximum of 0 or less has no bar to scale to; nothing is painted.
  if (maximum <= 0) return;
  if (value > maximum) value = maximum;

  const HPS ps = WinGetPS(wizardDialog);
  const SWP placement = query_dialog_placement(wizardDialog);
  const LONG border = frameMetrics.borderWidth;
  const LONG height = placement.cy;
  const LONG span = placement.cx - (2 * border + BAR_SLACK);
  // Multiply first, then truncate; the product is formed in 64 bits so that
  // no maximum can overflow it.
  const auto length = static_cast<LONG>(static_cast<std::int64_t>(span) * value / maximum);

  const POINTL from{border + BAR_INSET, height / BAR_BOTTOM_DIVISOR + 1};
  const POINTL to{border + BAR_INSET + length, height / BAR_TOP_DIVISOR};
  GpiSetCurrentPosition(ps, &from);
  GpiSetColor(ps, CLR_GREEN);
  GpiBox(ps, DRO_FILL, &to, 0, 0);
  WinReleasePS(ps);
}

}  // namespace korvi

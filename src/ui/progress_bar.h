// The progress bar: a filled box painted into the wizard's groove; not a
// control. Only the filled part is painted.
#pragma once

#include "platform/api/os2def.h"

namespace korvi {

// Paints value (at most maximum, which is above 0) out of maximum on the
// wizard dialog, with a presentation space of its own.
void draw_progress_bar(LONG value, LONG maximum);

}  // namespace korvi

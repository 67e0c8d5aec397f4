// The pixels of an icon resource as every backend reads them, whether it
// paints them one by one or sums them up into cells.
#pragma once

#include <optional>

#include "platform/api/os2def.h"
#include "platform/api/resources.h"

namespace korvi::platform {

// The colour index of icon pixel (x, y), rows from the top; none where the
// mask lets the background through.
std::optional<LONG> icon_pixel(const IconResource& icon, int x, int y);

}  // namespace korvi::platform

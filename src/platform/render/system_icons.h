// The platform's message-box icons, drawn here as 32 by 32 pictures of our
// own: critical error (a red disc with a white cross), warning (a yellow
// triangle with "!"), information (a blue disc with "i") and question (a
// blue disc with "?").
#pragma once

#include "platform/api/os2def.h"
#include "platform/render/framebuffer.h"

namespace korvi::platform::render {

enum class SystemIcon { Critical, Warning, Information, Question };

// The picture of an SS_SYSICON static's system pointer (information when unknown).
SystemIcon system_icon_of_pointer(USHORT pointer);

// Top left corner at (x, y), window rows from the top.
void draw_system_icon(WindowSurface& surface, SystemIcon icon, int x, int y);

}  // namespace korvi::platform::render

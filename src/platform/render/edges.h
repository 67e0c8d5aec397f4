// The small pieces controls are built of, in window rows from the top:
// raised and sunken edges, outlines, the dotted focus mark and the arrows of
// scroll bars and drop-down buttons.
#pragma once

#include "platform/render/framebuffer.h"

namespace korvi::platform::render {

enum class Relief { Raised, Sunken };

// `thickness` pixels inside `rect`: light at the top and left, dark at the
// bottom and right when raised, the other way round when sunken.
void draw_edge(WindowSurface& surface, const ScreenRect& rect, Relief relief, int thickness);
// A one-pixel outline just inside `rect`.
void draw_outline(WindowSurface& surface, const ScreenRect& rect, Rgb colour);
// Every other pixel of the outline just inside `rect`.
void draw_dotted_outline(WindowSurface& surface, const ScreenRect& rect, Rgb colour);

enum class Direction { Up, Down, Left, Right };
// A filled triangle pointing `direction`, centred in `rect`.
void draw_arrow(WindowSurface& surface, const ScreenRect& rect, Direction direction, Rgb colour);

// A raised button face with an arrow on it, as scroll bars and drop-down lists have.
void draw_arrow_button(WindowSurface& surface, const ScreenRect& rect, Direction direction,
                       bool enabled);

ScreenRect inset(const ScreenRect& rect, int by);

}  // namespace korvi::platform::render

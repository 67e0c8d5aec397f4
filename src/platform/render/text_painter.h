// Text in the dialog font, code page 850 bytes, placed by the top of its line
// (rows from the window's top) and the pen's start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/framebuffer.h"
#include "platform/render/glyph_table.h"

namespace korvi::platform::render {

enum class Weight { Regular, Bold };

const FontFace& dialog_font(Weight weight = Weight::Regular);
int line_height(const FontFace& face);
int text_width(std::string_view text, const FontFace& face);

// Draws `text` with the pen at x, its line's top at `top`, clipped to
// `clip` (window rows from the top). Answers where the pen ends.
int draw_text(WindowSurface& surface, int x, int top, std::string_view text, const FontFace& face,
              Rgb colour, const ScreenRect& clip);

// The pen position after the first `count` bytes of `text`.
int text_advance(std::string_view text, std::size_t count, const FontFace& face);

// The byte index of `text` whose cell holds pen offset `x` (the caret
// position nearest to it).
std::size_t text_index_at(std::string_view text, int x, const FontFace& face);

// The lines of `text` in `width` pixels: broken at line feeds, and with
// `wordBreak` also at blanks (a word longer than the width is cut).
std::vector<std::string> wrap_text(std::string_view text, int width, bool wordBreak,
                                   const FontFace& face);

}  // namespace korvi::platform::render

// The installer's texts are 8-bit code page 850; people type and screens show
// Unicode. Every byte stands for one character and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvi::platform {

// The character that byte `byte` stands for in code page 850. A line feed
// stays a line feed (statics break their lines there); the other control
// bytes (0x00..0x1F, 0x7F) become a blank: in a text line they carry no glyph.
char32_t cp850_to_unicode(unsigned char byte);

// A whole text, byte by byte.
std::u32string decode_cp850(std::string_view text);

// The code page 850 byte of a typed character; none when the code page
// lacks it (or it is a control character).
std::optional<char> encode_cp850(char32_t character);

// A plain ASCII stand-in for a character that a host's encoding cannot
// show: accents dropped, line drawing as + - |, blocks as #, else '?'.
char ascii_fallback(char32_t character);

}  // namespace korvi::platform

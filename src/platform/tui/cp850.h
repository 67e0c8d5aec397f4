// The installer's texts are 8-bit code page 850. The terminal shows Unicode
// (through the C library's locale), so every byte is turned into the
// character it stands for before it is drawn.
#pragma once

#include "platform/host/code_page.h"

namespace korvi::platform::tui {

using platform::ascii_fallback;
using platform::cp850_to_unicode;
using platform::decode_cp850;
using platform::encode_cp850;

}  // namespace korvi::platform::tui

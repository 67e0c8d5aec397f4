// One key or mouse action from the terminal, read with a time limit, in
// terms that need no curses header. Mouse actions carry their cell as (x, y):
// column and row.
#pragma once

#include "platform/presentation/key_mapping.h"

namespace korvi::platform::tui {

using platform::Key;
using platform::KeyKind;

// Waits at most `timeoutMs` milliseconds (negative: without limit).
Key read_key(int timeoutMs);

}  // namespace korvi::platform::tui

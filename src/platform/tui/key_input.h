// One key or mouse action from the terminal, read with a time limit, in
// terms that need no curses header. Mouse actions carry their cell as (x, y):
// column and row.
#pragma once

#include <optional>

#include "platform/presentation/key_mapping.h"

namespace korvi::platform::tui {

using platform::Key;
using platform::KeyKind;

class KeyReader {
 public:
  // Waits at most `timeoutMs` milliseconds (negative: without limit).
  Key read(int timeoutMs);

 private:
  Key read_one(int timeoutMs, bool& released);
  std::optional<Key> pendingRelease_;  // the second half of a click
};

}  // namespace korvi::platform::tui

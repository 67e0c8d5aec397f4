// The headless backend's script (KORVI_SCRIPT): one user action a line.
//
//   press ID | press TEXT   push a button by id, or by its text without "~", any case
//   type ID TEXT            entry field ID gets TEXT: the rest of the line after
//                           the one blank that follows ID, exactly
//   close                   Close in the system menu
//   minimize | restore      minimize or restore the frame
//   drive X | dir NAME      file dialog: choose drive X, open directory NAME ("..": up)
//   wait                    no input; time passes
//
// Blank lines and lines starting with "#" are skipped; a CR before the line
// end is dropped. Keywords are taken in any case.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace korvi::platform {

struct ScriptLine {
  std::size_t number = 0;  // 1-based line number in the file
  std::string text;
};

// Where an event of `line` comes from, as messages name it: "script line N
// (TEXT)", the text's control bytes escaped.
std::string script_origin(const ScriptLine& line);

// The action lines of a script text.
std::vector<ScriptLine> script_lines(const std::string& text);

// The event of one action line (origin "script line N"); nothing when the
// line holds no known action or its argument is missing or malformed.
std::optional<InputEvent> parse_action(const ScriptLine& line);

}  // namespace korvi::platform

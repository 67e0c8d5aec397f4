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
// end is dropped. Keywords are taken in any case. The script is read a line
// at a time, as the actions are wanted, and a line holds at most
// SCRIPT_LINE_LIMIT bytes, so a script of any length, or one that never ends,
// takes the memory of one line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/host/file_closer.h"
#include "platform/host/problem.h"

namespace korvi::platform {

// The most bytes of a script line, its line end apart; a longer line is a
// script error.
inline constexpr std::size_t SCRIPT_LINE_LIMIT = 4096;

struct ScriptLine {
  std::size_t number = 0;  // 1-based line number in the file
  std::string text;
  bool tooLong = false;  // longer than SCRIPT_LINE_LIMIT: the text is empty
};

// The action lines of a script, one at a time.
class ScriptReader {
 public:
  // A script held as text.
  static ScriptReader of_text(std::string text);
  // The script in a host file; the problem (the host's reason) when it
  // cannot be opened or is not a regular file (a device, a pipe, a folder).
  static korvi::Result<ScriptReader> open(const std::string& path);

  // The next action line; a line over the limit comes back tooLong, and
  // after it nothing more. Nothing at the end of the script.
  std::optional<ScriptLine> next();

 private:
  explicit ScriptReader(std::unique_ptr<std::FILE, FileCloser> input,
                        std::unique_ptr<std::string> text = nullptr);
  std::unique_ptr<std::string> text_;  // of_text: the bytes the stream reads
  std::unique_ptr<std::FILE, FileCloser> input_;
  std::size_t number_ = 0;
  bool ended_ = false;
};

// Where an event of `line` comes from, as messages name it: "script line N
// (TEXT)", the text's control bytes escaped.
std::string script_origin(const ScriptLine& line);

// The action lines of a script text, all at once (ScriptReader::of_text).
std::vector<ScriptLine> script_lines(const std::string& text);

// The event of one action line (origin "script line N"); nothing when the
// line holds no known action or its argument is missing or malformed.
std::optional<InputEvent> parse_action(const ScriptLine& line);

}  // namespace korvi::platform

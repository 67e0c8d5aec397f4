/*
 * Turns script text into input events in two stages: ScriptReader yields the numbered lines that
 * hold an action, and parse_action makes one event of one line. Text in memory and host files are
 * both read through a stdio stream, so a single loop in next serves both. Errors come back as
 * values, a Problem from open and an empty optional from parsing, and the caller words the
 * message. parse_action depends on next having dropped blank lines.
 */
#include "platform/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "platform/api/pmwin.h"
#include "platform/harness/transcript.h"
#include "platform/host/host_reason.h"

namespace korvi::platform {
namespace {

constexpr char COMMENT = '#';
constexpr unsigned long MAX_ID = 0xFFFF;

std::string lower(std::string text) {
  // tolower is defined for unsigned char values and EOF, so a byte from 0x80 up must not reach it
  // as a negative char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

// A control id: decimal digits only, 1..65535.
std::optional<USHORT> parse_id(const std::string& text) {
  // Five digits at most keep strtoul far from overflow; 65536 gets past this test and fails the
  // range test below. Leading zeros are accepted: 00100 is 100.
  if (text.empty() || text.size() > 5) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  }
  unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
  if (value == 0 || value > MAX_ID) return std::nullopt;
  return static_cast<USHORT>(value);
}

InputEvent make(EventKind kind, const ScriptLine& line) {
  InputEvent event;
  event.kind = kind;
  event.origin = script_origin(line);
  return event;
}

std::optional<InputEvent> system_command(USHORT command, const ScriptLine& line) {
  InputEvent event = make(EventKind::SysCommand, line);
  event.command = command;
  return event;
}

// "type ID TEXT": TEXT is everything after the one blank behind ID.
std::optional<InputEvent> parse_type(const std::string& rest, const ScriptLine& line) {
  auto blank = rest.find(' ');
  // Without a blank, npos makes substr take the whole rest, so "type 100" empties field 100. With
  // two blanks behind the ID the second belongs to the text. A second blank before the ID leaves
  // the ID empty, and the line is refused.
  auto id = parse_id(rest.substr(0, blank));
  if (!id) return std::nullopt;
  InputEvent event = make(EventKind::Type, line);
  event.id = *id;
  event.text = blank == std::string::npos ? std::string{} : rest.substr(blank + 1);
  return event;
}

std::optional<InputEvent> parse_press(const std::string& rest, const ScriptLine& line) {
  std::string target = trimmed(rest);
  if (target.empty()) return std::nullopt;
  InputEvent event = make(EventKind::Press, line);
  // What parse_id refuses is taken as a button's text, so "press 0" and "press 70000" look for
  // buttons with those texts.
  if (auto id = parse_id(target)) {
    event.id = *id;
  } else {
    event.text = target;
  }
  return event;
}

std::optional<InputEvent> with_argument(EventKind kind, const std::string& rest,
                                        const ScriptLine& line) {
  std::string argument = trimmed(rest);
  if (argument.empty()) return std::nullopt;
  InputEvent event = make(kind, line);
  event.text = argument;
  return event;
}

}  // namespace

std::string script_origin(const ScriptLine& line) {
  return "script line " + std::to_string(line.number) + " (" + escape_control_bytes(line.text) +
         ")";
}

ScriptReader::ScriptReader(std::unique_ptr<std::FILE, FileCloser> input,
                           std::unique_ptr<std::string> text)
    : text_(std::move(text)), input_(std::move(input)) {}

ScriptReader ScriptReader::of_text(std::string text) {
  // The stream reads straight from the string's buffer, so the string sits on the heap: moving the
  // reader moves a pointer and leaves the bytes where they are. Held by value, a short string
  // would take its characters along and leave the stream behind.
  auto held = std::make_unique<std::string>(std::move(text));
  // An empty buffer is no buffer to fmemopen: an empty script reads as none.
  std::FILE* stream = held->empty() ? nullptr : ::fmemopen(held->data(), held->size(), "r");
  return ScriptReader(std::unique_ptr<std::FILE, FileCloser>(stream), std::move(held));
}

korvi::Result<ScriptReader> ScriptReader::open(const std::string& path) {
  // Not blocking on a pipe with no writer: the check below refuses it.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return korvi::Problem(host_reason(errno));
  struct stat status {};
  // The open descriptor is examined, not the path, so the file checked is the very one that is
  // read.
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return korvi::Problem("it is not a regular file");
  }
  std::FILE* stream = ::fdopen(descriptor, "r");
  if (stream == nullptr) {
    // errno is turned into a problem before close, which may change it. A failed fdopen does not
    // take over the descriptor, so it is closed here; after success the stream owns it.
    korvi::Problem problem = host_reason(errno);
    ::close(descriptor);
    return problem;
  }
  return ScriptReader(std::unique_ptr<std::FILE, FileCloser>(stream));
}

std::optional<ScriptLine> ScriptReader::next() {
  while (!ended_ && input_ != nullptr) {
    std::string line;
    int c = 0;
    bool tooLong = false;
    // One byte over the limit is room for the CR that is dropped.
    while ((c = std::getc(input_.get())) != EOF && c != '\n') {
      // With 4097 bytes held, one more byte ends the reading. A line of exactly 4097 bytes leaves
      // the loop normally: if the last is a CR it is dropped and the line fits, otherwise the size
      // test below refuses it.
      if (line.size() > SCRIPT_LINE_LIMIT) {
        tooLong = true;
        break;
      }
      line += static_cast<char>(c);
    }
    // The end right after a line end is not another line. A last line without a line end goes on
    // and is still returned.
    if (c == EOF && line.empty() && !tooLong) {
      ended_ = true;
      break;
    }
    // Blank and comment lines are counted too, so the number matches the one an editor shows.
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > SCRIPT_LINE_LIMIT) {
      // The rest of the long line is still in the stream and would be read as a new line, so
      // reading ends for good.
      ended_ = true;
      return ScriptLine{number_, {}, true};
    }
    if (c == EOF) ended_ = true;
    // The blank test must come first, since front needs a character to look at.
    if (is_blank(line) || trimmed(line).front() == COMMENT) continue;
    return ScriptLine{number_, std::move(line)};
  }
  return std::nullopt;
}

std::vector<ScriptLine> script_lines(const std::string& text) {
  std::vector<ScriptLine> lines;
  ScriptReader reader = ScriptReader::of_text(text);
  while (auto line = reader.next()) lines.push_back(std::move(*line));
  return lines;
}

// The text must hold something other than blanks and tabs, or substr throws; ScriptReader::next
// ensures this for each line that is not tooLong.
std::optional<InputEvent> parse_action(const ScriptLine& line) {
  std::string action = line.text.substr(line.text.find_first_not_of(" \t"));
  auto blank = action.find(' ');
  std::string keyword = lower(action.substr(0, blank));
  std::string rest = blank == std::string::npos ? std::string{} : action.substr(blank + 1);
  bool bare = is_blank(rest);
  if (keyword == "press") return parse_press(rest, line);
  if (keyword == "type") return parse_type(rest, line);
  if (keyword == "drive") return with_argument(EventKind::Drive, rest, line);
  if (keyword == "dir") return with_argument(EventKind::Dir, rest, line);
  // The keywords below take no argument: blanks behind them are accepted, anything else makes the
  // line unknown.
  if (!bare) return std::nullopt;
  if (keyword == "close") return system_command(SC_CLOSE, line);
  if (keyword == "minimize") return system_command(SC_MINIMIZE, line);
  if (keyword == "restore") return system_command(SC_RESTORE, line);
  if (keyword == "wait") return make(EventKind::Wait, line);
  return std::nullopt;
}

}  // namespace korvi::platform

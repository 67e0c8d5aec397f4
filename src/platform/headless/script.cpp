#include "platform/headless/script.h"

#include <cctype>
#include <cstdlib>

#include "platform/api/pmwin.h"
#include "platform/harness/transcript.h"

namespace korvi::platform {
namespace {

constexpr char COMMENT = '#';
constexpr unsigned long MAX_ID = 0xFFFF;

std::string lower(std::string text) {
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

std::vector<ScriptLine> script_lines(const std::string& text) {
  std::vector<ScriptLine> lines;
  std::size_t number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number;
    start = end + 1;
    if (is_blank(line) || trimmed(line).front() == COMMENT) continue;
    lines.push_back(ScriptLine{number, line});
  }
  return lines;
}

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
  if (!bare) return std::nullopt;
  if (keyword == "close") return system_command(SC_CLOSE, line);
  if (keyword == "minimize") return system_command(SC_MINIMIZE, line);
  if (keyword == "restore") return system_command(SC_RESTORE, line);
  if (keyword == "wait") return make(EventKind::Wait, line);
  return std::nullopt;
}

}  // namespace korvi::platform

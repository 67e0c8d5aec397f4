#include "platform/headless/headless_backend.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

namespace korvi::platform {
namespace {

InputEvent event_of(EventKind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

}  // namespace

HeadlessBackend::HeadlessBackend(std::vector<ScriptLine> lines, std::FILE* errors)
    : lines_(std::move(lines)), errors_(errors) {}

Size HeadlessBackend::screen_size() const { return Size{HEADLESS_SCREEN_WIDTH, HEADLESS_SCREEN_HEIGHT}; }

InputEvent HeadlessBackend::end_of_input() {
  ended_ = true;
  pending_.clear();
  return event_of(EventKind::EndOfInput);
}

InputEvent HeadlessBackend::next_event(const Desktop& desktop) {
  if (ended_) return event_of(EventKind::EndOfInput);
  if (!pending_.empty()) {
    InputEvent event = pending_.front();
    pending_.pop_front();
    return event;
  }
  std::string waiting = desktop.stack.empty() ? "nothing" : describe_waiting(*desktop.stack.back());
  if (next_ >= lines_.size()) {
    std::string after = lines_.empty() ? "the script has no actions"
                                       : "after line " + std::to_string(lines_.back().number);
    std::fprintf(errors_, "korvinst: script used up (%s) while %s waits for input\n", after.c_str(),
                 waiting.c_str());
    return end_of_input();
  }
  if (timersDue_) {
    timersDue_ = false;
    for (const Timer& timer : desktop.timers) {
      InputEvent tick = event_of(EventKind::Timer);
      tick.hwnd = timer.hwnd;
      tick.timerId = timer.id;
      pending_.push_back(tick);
    }
    if (!pending_.empty()) return next_event(desktop);
  }
  timersDue_ = true;
  const ScriptLine& line = lines_[next_++];
  auto event = parse_action(line);
  if (!event) {
    std::fprintf(errors_, "korvinst: script line %zu (%s): unknown action while %s waits for input\n",
                 line.number, line.text.c_str(), waiting.c_str());
    return end_of_input();
  }
  return *event;
}

void HeadlessBackend::reject(const InputEvent& event, const Dialog& waiting, const std::string& why) {
  if (ended_) return;
  std::fprintf(errors_, "korvinst: %s: %s while %s waits for input\n", event.origin.c_str(), why.c_str(),
               describe_waiting(waiting).c_str());
  end_of_input();
}

std::string describe_waiting(const Dialog& dialog) {
  if (dialog.kind == DialogKind::MessageBox) return "message box \"" + dialog.caption + "\"";
  return "dialog " + std::to_string(dialog.templateId);
}

std::unique_ptr<Backend> make_headless_backend() {
  const char* path = std::getenv("KORVI_SCRIPT");
  if (path == nullptr || *path == '\0') return std::make_unique<HeadlessBackend>(std::vector<ScriptLine>{});
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "korvinst: cannot read the script %s\n", path);
    return std::make_unique<HeadlessBackend>(std::vector<ScriptLine>{});
  }
  std::ostringstream text;
  text << file.rdbuf();
  return std::make_unique<HeadlessBackend>(script_lines(text.str()));
}

}  // namespace korvi::platform

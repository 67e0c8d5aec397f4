/*
 * Supplies input events from a script or an answerer, without showing anything. next_event hands
 * out queued timer ticks first and then one action, which scripted_action or answered_action
 * produces. Trouble with a script goes through end_of_input, after which next_event reports
 * nothing but EndOfInput; trouble with an answerer goes through stop_run, which ends the process.
 * The factories at the end read the environment and set the screen size before they start the
 * snapshot recorder, which is built with that size.
 */
#include "platform/headless/headless_backend.h"

#include <cstdlib>
#include <utility>

#include "platform/api/doscalls.h"
#include "platform/backend/run_log.h"
#include "platform/backend/screen_setting.h"
#include "platform/host/host_text.h"
#include "platform/files/host_file.h"
#include "platform/harness/transcript.h"

namespace korvi::platform {
namespace {

constexpr const char* UNATTENDED_ORIGIN = "the unattended run";

InputEvent event_of(EventKind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}

}  // namespace

// The first line is read here, ahead of need, so that next_event can tell a used-up script from
// one with an action left.
HeadlessBackend::HeadlessBackend(ScriptReader script, std::FILE* errors)
    : script_(std::move(script)), errors_(errors) {
  nextLine_ = script_->next();
}

// script_ and nextLine_ stay empty on this path; a non-null answerer_ is what next_event, present
// and reject go by.
HeadlessBackend::HeadlessBackend(std::unique_ptr<Answerer> answerer, std::FILE* errors)
    : answerer_(std::move(answerer)), errors_(errors) {}

Size HeadlessBackend::screen_size() const { return screen_; }

void HeadlessBackend::record_snapshots(render::SnapshotSeries series) {
  recorder_.emplace(std::move(series), screen_);
}

void HeadlessBackend::shutdown() {
  if (recorder_) recorder_->at_exit();
}

InputEvent HeadlessBackend::end_of_input() {
  // The flag is never cleared again, so the end of input is final for this object.
  ended_ = true;
  pending_.clear();
  return event_of(EventKind::EndOfInput);
}

InputEvent HeadlessBackend::next_event(const Desktop& desktop) {
  if (recorder_) recorder_->awaiting(desktop);
  if (ended_) return event_of(EventKind::EndOfInput);
  if (!pending_.empty()) {
    InputEvent event = pending_.front();
    pending_.pop_front();
    return event;
  }
  // Tested before the timers fire, so a used-up script ends the input at once and gives no further
  // round of ticks. An answerer has no such end; it stops through its reply instead.
  if (answerer_ == nullptr && !nextLine_) {
    std::string waiting =
        desktop.stack.empty() ? "nothing" : describe_waiting(*desktop.stack.back());
    // Line numbers start at 1, which leaves 0 free to mean that no action was taken.
    std::string after =
        lastLine_ == 0 ? "the script has no actions" : "after line " + std::to_string(lastLine_);
    std::fprintf(errors_, "korvinst: script used up (%s) while %s waits for input\n", after.c_str(),
                 waiting.c_str());
    return end_of_input();
  }
  // With two timers and the script line "press 1", the first call queues two ticks and returns
  // one, the second returns the other, and the third finds timersDue_ false, sets it again for the
  // next action and returns the press.
  if (timersDue_) {
    timersDue_ = false;
    for (const Timer& timer : desktop.timers) {
      InputEvent tick = event_of(EventKind::Timer);
      tick.hwnd = timer.hwnd;
      tick.timerId = timer.id;
      pending_.push_back(tick);
    }
    // The repeated call takes the first tick from the queue. With no timer running the queue is
    // still empty, and the action follows in this same call.
    if (!pending_.empty()) return next_event(desktop);
  }
  timersDue_ = true;
  return answerer_ != nullptr ? answered_action(desktop) : scripted_action(desktop);
}

InputEvent HeadlessBackend::scripted_action(const Desktop& desktop) {
  // nextLine_ must hold a line, which next_event has checked. The line is moved out before the
  // read-ahead overwrites the field.
  const ScriptLine line = std::move(*nextLine_);
  nextLine_ = script_->next();
  lastLine_ = line.number;
  // This test must stay ahead of parse_action: an overlong line carries an empty text, on which
  // the substr there would throw.
  if (line.tooLong) {
    std::string waiting =
        desktop.stack.empty() ? "nothing" : describe_waiting(*desktop.stack.back());
    std::fprintf(errors_,
                 "korvinst: script line %zu is longer than %zu bytes while %s waits for input\n",
                 line.number, SCRIPT_LINE_LIMIT, waiting.c_str());
    return end_of_input();
  }
  auto event = parse_action(line);
  if (!event) {
    std::string waiting =
        desktop.stack.empty() ? "nothing" : describe_waiting(*desktop.stack.back());
    std::fprintf(errors_, "korvinst: %s: unknown action while %s waits for input\n",
                 script_origin(line).c_str(), waiting.c_str());
    return end_of_input();
  }
  return *event;
}

InputEvent HeadlessBackend::answered_action(const Desktop& desktop) {
  Answer reply = answerer_->answer(desktop);
  // stop_run does not return, so below this line the action is present.
  if (!reply.action) stop_run(reply.stopReason);
  InputEvent event = std::move(*reply.action);
  // An origin given by the answerer is kept; the default makes sure that reject has something to
  // name in its message.
  if (event.origin.empty()) event.origin = UNATTENDED_ORIGIN;
  return event;
}

void HeadlessBackend::stop_run(const std::string& reason) {
  std::fprintf(errors_, "korvinst: %s\n", screen_text(reason).c_str());
  if (RunLog* log = run_log()) log->stopped(reason);
  // Flushed before the exit, so the reason reaches the stream however DosExit ends the process.
  std::fflush(errors_);
  DosExit(EXIT_PROCESS, ANSWERER_STOPPED_EXIT);
}

void HeadlessBackend::present(const Desktop& desktop) {
  if (answerer_ != nullptr) answerer_->shown(desktop);
}

void HeadlessBackend::reject(const InputEvent& event, const Dialog& waiting,
                             const std::string& why) {
  // Once the input has ended, the cause was already reported, and a late rejection adds no second
  // message.
  if (ended_) return;
  const std::string waitingName = describe_waiting(waiting);
  // An answerer that asks for what cannot be done has lost its way: going on
  // with the input ended would answer the program's questions with errors.
  if (answerer_ != nullptr)
    stop_run(event.origin + ": " + why + " while " + waitingName + " waits");
  // The reason may repeat the script's text (a button's name): escaped as the origin is.
  std::fprintf(errors_, "korvinst: %s: %s while %s waits for input\n", event.origin.c_str(),
               escape_control_bytes(why).c_str(), waitingName.c_str());
  end_of_input();
}

std::string describe_waiting(const Dialog& dialog) {
  if (dialog.kind == DialogKind::MessageBox) return "message box \"" + dialog.caption + "\"";
  return "dialog " + std::to_string(dialog.templateId);
}

namespace {

// Both a missing name and an unreadable file give a reader without lines instead of a null, so the
// backend is still built and ends its input at the first wait.
ScriptReader script_from_environment() {
  const char* path = std::getenv("KORVI_SCRIPT");
  if (path == nullptr || *path == '\0') return ScriptReader::of_text({});
  korvi::Result<ScriptReader> script = ScriptReader::open(path);
  if (!script) {
    std::fprintf(stderr, "korvinst: cannot read the script %s: %s\n", path,
                 script.problem().text().c_str());
    return ScriptReader::of_text({});
  }
  return std::move(*script);
}

std::unique_ptr<Backend> with_screen_settings(std::unique_ptr<HeadlessBackend> backend) {
  backend->set_screen(screen_size_from_environment());
  if (auto series = render::snapshot_series_from_environment())
    backend->record_snapshots(std::move(*series));
  return backend;
}

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
  return with_screen_settings(std::make_unique<HeadlessBackend>(script_from_environment()));
}

std::unique_ptr<Backend> make_unattended_backend() {
  AnswererMaker maker = answerer_maker();
  // Left before any other setting is read; the null tells the caller that no answerer is
  // registered.
  if (maker == nullptr) return nullptr;
  const char* target = std::getenv("KORVI_TARGET");
  UnattendedRequest request;
  // The process entry refused a target that has no code page 850 form; a
  // harness that runs the program in-process past it hands its bytes on.
  if (target != nullptr) request.target = system_text_from_locale(target).text.value_or(target);
  return with_screen_settings(std::make_unique<HeadlessBackend>(maker(request)));
}

}  // namespace korvi::platform

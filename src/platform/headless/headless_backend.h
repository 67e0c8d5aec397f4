// The headless backend: input from a script (script.h) or from an answerer
// (backend/answerer.h), nothing shown; the transcript is written by the core. Before
// each action every running timer is due once. When the script is used up,
// or the core rejects an action, one line on standard error names the script
// line and the waiting dialog, and the input ends. When the answerer stops,
// its reason goes to standard error and the process ends
// (ANSWERER_STOPPED_EXIT).
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/answerer.h"
#include "platform/backend/backend.h"
#include "platform/headless/script.h"
#include "platform/render/snapshot.h"

namespace korvi::platform {

class HeadlessBackend : public Backend {
 public:
  // `errors` receives the one line on the end of input (standard error by default).
  explicit HeadlessBackend(ScriptReader script, std::FILE* errors = stderr);
  explicit HeadlessBackend(std::unique_ptr<Answerer> answerer, std::FILE* errors = stderr);

  // The emulated screen (1024 by 768 until set).
  void set_screen(Size screen) { screen_ = screen; }
  // Pictures of the screen each time input is awaited, and at the end.
  void record_snapshots(render::SnapshotSeries series);

  Size screen_size() const override;
  InputEvent next_event(const Desktop& desktop) override;
  void reject(const InputEvent& event, const Dialog& waiting, const std::string& why) override;
  void present(const Desktop& desktop) override;
  void beep(ULONG, ULONG) override {}
  void shutdown() override;

 private:
  InputEvent end_of_input();
  InputEvent scripted_action(const Desktop& desktop);
  InputEvent answered_action(const Desktop& desktop);
  [[noreturn]] void stop_run(const std::string& reason);

  std::optional<ScriptReader> script_;
  std::unique_ptr<Answerer> answerer_;  // null: the script gives the input
  std::optional<ScriptLine> nextLine_;  // read ahead, to know when the script is used up
  std::size_t lastLine_ = 0;            // the number of the last action line taken, 0: none
  bool timersDue_ = true;               // the timers have not fired yet before the next action
  bool ended_ = false;
  std::deque<InputEvent> pending_;
  std::FILE* errors_;
  Size screen_{HEADLESS_SCREEN_WIDTH, HEADLESS_SCREEN_HEIGHT};
  std::optional<render::ScreenRecorder> recorder_;
};

// Reads KORVI_SCRIPT (no script: no input; one that cannot be read, or is
// no regular file, is reported on standard error and gives no input), KORVI_SCREEN and
// KORVI_SNAPSHOT.
std::unique_ptr<Backend> make_headless_backend();

// The backend of an unattended run: the registered answerer maker's answerer
// for KORVI_TARGET (and KORVI_SCREEN, KORVI_SNAPSHOT); null when no maker is registered.
std::unique_ptr<Backend> make_unattended_backend();

// How the error line names a waiting dialog: "dialog 100", "message box "Error"".
std::string describe_waiting(const Dialog& dialog);

}  // namespace korvi::platform

// An answerer: the headless backend's other source of input. Where a script
// gives a fixed list of actions, an answerer is asked for the next action
// each time a dialog waits, and sees every change of the desktop, so it can
// answer what is actually shown. The stand-in knows nothing of the program's
// dialogs: the program supplies the answerer for an unattended run
// (KORVI_UNATTENDED=1, the option --unattended).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/api/os2def.h"
#include "platform/backend/backend.h"
#include "platform/backend/window_model.h"

namespace korvi::platform {

// The exit code of a run that an answerer stopped (the reason goes to
// standard error first).
inline constexpr ULONG ANSWERER_STOPPED_EXIT = 2;

// The answerer's reply: an action for the waiting dialog, or a stop.
struct Answer {
  std::optional<InputEvent> action;  // none: stop the run
  std::string stopReason;            // with a stop: why, one line for a person (code page 850)

  static Answer act(InputEvent event) { return Answer{std::move(event), {}}; }
  static Answer stop(std::string reason) { return Answer{std::nullopt, std::move(reason)}; }
};

class Answerer {
 public:
  virtual ~Answerer() = default;

  // The desktop changed (as Backend::present): something was shown.
  virtual void shown(const Desktop& desktop) = 0;

  // The next action for desktop.stack.back(), the dialog that waits. Every
  // running timer has fired once before each call, as before a script line.
  // A stop ends the process at once with ANSWERER_STOPPED_EXIT.
  virtual Answer answer(const Desktop& desktop) = 0;
};

// What an unattended run was asked for.
struct UnattendedRequest {
  std::string target;  // KORVI_TARGET: the directory to install into; empty: the program's default
};

// The program's maker of its answerer; registered by the process entry (or by
// a harness that runs the program in-process). Null: the program has none.
using AnswererMaker = std::unique_ptr<Answerer> (*)(const UnattendedRequest& request);

void set_answerer_maker(AnswererMaker maker);
AnswererMaker answerer_maker();

// KORVI_UNATTENDED as yes or no: 1, true, yes, on (any case) ask for an
// unattended run; 0, false, no, off, empty or unset do not; nothing for any
// other value, which the process entry refuses.
std::optional<bool> unattended_setting();

// KORVI_UNATTENDED asks for an unattended run.
bool unattended_run_requested();

}  // namespace korvi::platform

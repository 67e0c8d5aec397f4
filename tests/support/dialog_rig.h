// A small dialog with the wizard's message list 101, introduction line 103
// and prompt line 104, run in-process on the headless backend: `action`
// runs in its initialisation with wizardDialog set, and the transcript
// shows what it put on the dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/shared_state.h"
#include "support/installer_session.h"
#include "support/temp_root.h"

namespace korvi_test {

inline constexpr int RIG_DIALOG_ID = 4400;

class DialogRig {
 public:
  DialogRig();
  ~DialogRig();
  DialogRig(const DialogRig&) = delete;
  DialogRig& operator=(const DialogRig&) = delete;

  // Runs the dialog once; answers its transcript.
  std::vector<TranscriptFields> run(const std::function<void()>& action);

  const TempRoot& root() const { return root_; }
  korvi::SharedState& state() { return state_; }

 private:
  TempRoot root_;
  korvi::SharedState state_;
  korvi::SharedState* previous_;
};

// The texts of `kind` lines ("list", "text", "top") for `item` of the rig.
std::vector<std::string> rig_texts(const std::vector<TranscriptFields>& lines,
                                   const std::string& kind, int item);

}  // namespace korvi_test

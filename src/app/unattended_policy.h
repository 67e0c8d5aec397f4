// The answers of an unattended install: what a person who accepts every
// default would do. Next through the introduction and the licence; in the
// target step the requested directory typed into field 117 (or the offered
// default kept), then Next; Yes when asked to create it; Next to install;
// END. On `log`: the introduction first, then each message-list line as it
// appears, and last the prompt the wizard ends on (its verdict), so that a
// reader of the output sees first what is installed and last how it went.
//
// Next is pressed once in each wizard step. Being asked again in a step
// where Next was already pressed means the wizard did not go on (the path
// step refused the directory, or sent the run back): the run stops, and the
// reason is the lines that the wizard added since that press. The corrupt
// file box and any other question stop it too: a person would have to judge.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/backend/answerer.h"
#include "ui/wizard_dialog.h"

namespace korvi {

class UnattendedPolicy final : public platform::Answerer {
 public:
  // `target`: the directory to install into; empty keeps the wizard's default.
  explicit UnattendedPolicy(std::string target, std::FILE* log = stdout);

  void shown(const platform::Desktop& desktop) override;
  platform::Answer answer(const platform::Desktop& desktop) override;

 private:
  platform::Answer wizard_answer(const platform::Desktop& desktop);
  platform::Answer press_next(const platform::Desktop& desktop);
  std::string lines_since_press(const platform::Desktop& desktop) const;
  void print_new_lines(const platform::Desktop& desktop);
  void print(const std::string& line);

  std::string target_;
  std::FILE* log_;
  std::size_t printed_ = 0;  // message-list lines printed so far
  // The introduction was printed: the message list's lines follow it. The
  // payload's licence reaches the list before its introduction reaches the
  // wizard, so the lines wait for the first question, when both are there.
  bool introduced_ = false;
  std::set<WizardState> nextPressed_;
  std::size_t linesBeforePress_ = 0;
  bool pressAfterTyping_ = false;
};

// The answerer maker for an unattended run (platform/backend/answerer.h).
std::unique_ptr<platform::Answerer> make_unattended_policy(
    const platform::UnattendedRequest& request);

}  // namespace korvi

/*
 * Runs the wizard with no person present: for each dialog that waits, it gives back either one
 * input event or a stop with its reason. answer() looks at the top of the dialog stack and passes
 * the wizard's own dialog to wizard_answer(), which presses Next once per wizard step. A step met
 * again after its press means the wizard is stuck, and the run stops. Meanwhile shown() copies new
 * message-list lines to the log stream, but not before answer() has printed the introduction, so
 * the output keeps its reading order.
 */
#include "app/unattended_policy.h"

#include <utility>
#include <vector>

#include "app/installer_run.h"
#include "app/wizard_on_screen.h"
#include "platform/host/host_text.h"
#include "ui/confirmation_box.h"
#include "ui/res/control_ids.h"
#include "ui/res/resources.h"

namespace korvi {
namespace {

using platform::Answer;
using platform::Control;
using platform::Desktop;
using platform::Dialog;
using platform::DialogKind;
using platform::EventKind;
using platform::InputEvent;

// A list that is not there counts as 0 lines.
std::size_t message_count(const Desktop& desktop) {
  const auto* lines = message_lines(desktop);
  return lines != nullptr ? lines->size() : 0;
}

InputEvent press(USHORT id) {
  InputEvent event;
  event.kind = EventKind::Press;
  event.id = id;
  return event;
}

InputEvent type(USHORT id, std::string text) {
  InputEvent event;
  event.kind = EventKind::Type;
  event.id = id;
  event.text = std::move(text);
  return event;
}

// The first static control with text stands for the whole dialog; the result is empty when there
// is none.
std::string text_of(const Dialog& dialog) {
  for (const Control& item : dialog.controls) {
    if (item.controlClass == ControlClass::Static && !item.text.empty()) return item.text;
  }
  return {};
}

// A question's text on one line, for the reason of a stop.
std::string one_line(std::string text) {
  // Each CR and each LF becomes its own space, so a CR LF pair leaves two.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// A static text's lines: the payload's introduction keeps its CR LF line
// ends (and its last line's CR).
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "A\r\n\r\nB\r" gives "A", "" and "B": blank lines inside are kept, while a final line end adds
  // no empty line.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// A stop; its reason may quote the program's texts, which the stand-in shows
// escaped and in the locale's encoding.
Answer stopped(const std::string& reason) { return Answer::stop(reason); }

}  // namespace

UnattendedPolicy::UnattendedPolicy(std::string target, std::FILE* log)
    : target_(std::move(target)), log_(log) {}

void UnattendedPolicy::shown(const Desktop& desktop) {
  if (introduced_) print_new_lines(desktop);
}

void UnattendedPolicy::print(const std::string& line) {
  std::fprintf(log_, "%s\n", platform::screen_text(line).c_str());
}

// printed_ is the index of the next line to print, so repeated calls print a line once.
void UnattendedPolicy::print_new_lines(const Desktop& desktop) {
  const auto* lines = message_lines(desktop);
  if (lines == nullptr) return;
  if (lines->size() < printed_) printed_ = 0;  // the list was emptied
  for (; printed_ < lines->size(); ++printed_) print((*lines)[printed_]);
  std::fflush(log_);
}

Answer UnattendedPolicy::answer(const Desktop& desktop) {
  if (!introduced_) {
    const Dialog* wizard = open_template(desktop, WIZARD_DIALOG_ID);
    const Control* introduction = wizard != nullptr ? control(*wizard, INTRO_LINE_ID) : nullptr;
    if (introduction != nullptr) {
      // Set before the printing below; from here on shown() prints too. Lines that arrived earlier
      // are caught up by print_new_lines().
      introduced_ = true;
      for (const std::string& line : text_lines(introduction->text)) print(line);
      print_new_lines(desktop);
    }
  }
  // The stack must not be empty here; its last entry is the dialog that waits for input.
  const Dialog& waiting = *desktop.stack.back();
  switch (waiting.kind) {
    case DialogKind::MessageBox:
      if (text_of(waiting) == CORRUPT_FILE_TEXT) {
        return stopped(
            "the unattended run stops: the installer file is damaged (it does not "
            "match its self-check), and nothing is installed from it");
      }
      return stopped("the unattended run stops at a message it cannot answer: \"" +
                     one_line(text_of(waiting)) + "\"");
    case DialogKind::FileDialog:
      return stopped("the unattended run stops: the directory browser is open");
    case DialogKind::Template: break;
  }
  if (waiting.templateId == WIZARD_DIALOG_ID) return wizard_answer(desktop);
  // The path step's question, the only one that Next in the target step asks.
  if (waiting.templateId == CONFIRMATION_DIALOG_ID && wizardState == WizardState::TargetDirectory &&
      nextPressed_.contains(WizardState::TargetDirectory)) {
    return Answer::act(press(YES_BUTTON_ID));
  }
  const Control* question = control(waiting, QUESTION_TEXT_ID);
  return stopped("the unattended run stops at a question it cannot answer: \"" +
                 one_line(question != nullptr ? question->text : text_of(waiting)) + "\"");
}

Answer UnattendedPolicy::wizard_answer(const Desktop& desktop) {
  // Must come before the nextPressed_ test: typing the target has already entered this step there,
  // and the run would otherwise stop before Next is pressed.
  if (pressAfterTyping_) {
    pressAfterTyping_ = false;
    return Answer::act(press(NEXT_BUTTON_ID));
  }
  if (nextPressed_.contains(wizardState)) {
    const std::string lines = lines_since_press(desktop);
    return stopped("the unattended run stops: the wizard did not go on" +
                   (lines.empty() ? std::string() : " (" + lines + ")") +
                   "; nothing more is installed");
  }
  if (wizardState == WizardState::Finished) {
    // The verdict, after every line: the last thing a reader of the output sees.
    if (const std::string prompt = prompt_text(desktop); !prompt.empty()) print(prompt);
    std::fflush(log_);
  }
  // Typing and pressing are two events, so they take two calls. With no target given, the field is
  // left as it stands and Next is pressed at once.
  if (wizardState == WizardState::TargetDirectory && !target_.empty()) {
    nextPressed_.insert(wizardState);
    linesBeforePress_ = message_count(desktop);
    pressAfterTyping_ = true;
    return Answer::act(type(TARGET_FIELD_ID, target_));
  }
  return press_next(desktop);
}

Answer UnattendedPolicy::press_next(const Desktop& desktop) {
  nextPressed_.insert(wizardState);
  // Taken before the press, so that a later stop quotes just what the press brought: with 12 lines
  // now and 14 then, lines_since_press() joins entries 12 and 13.
  linesBeforePress_ = message_count(desktop);
  return Answer::act(press(NEXT_BUTTON_ID));
}

std::string UnattendedPolicy::lines_since_press(const Desktop& desktop) const {
  const auto* lines = message_lines(desktop);
  std::string joined;
  // No list, or one now shorter than the mark, gives an empty text, and the stop's reason then
  // leaves out its parentheses.
  for (std::size_t i = linesBeforePress_; lines != nullptr && i < lines->size(); ++i) {
    if (!joined.empty()) joined += ' ';
    joined += (*lines)[i];
  }
  return one_line(joined);
}

std::unique_ptr<platform::Answerer> make_unattended_policy(
    const platform::UnattendedRequest& request) {
  return std::make_unique<UnattendedPolicy>(request.target);
}

}  // namespace korvi

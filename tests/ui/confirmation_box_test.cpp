// The confirmation box run through the window-services core with a backend
// of the test's own, which looks at the open box before it answers.
#include "ui/confirmation_box.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/process_records.h"
#include "platform/api/pmwin.h"
#include "platform/entry/test_reset.h"
#include "platform/window/window_core.h"
#include "ui/res/resources.h"

namespace korvi {
namespace {

using platform::Backend;
using platform::Desktop;
using platform::Dialog;
using platform::EventKind;
using platform::InputEvent;

InputEvent event(EventKind kind, USHORT id = 0, std::string text = "") {
  InputEvent input;
  input.kind = kind;
  input.id = id;
  input.text = std::move(text);
  return input;
}

// What the box showed when the answer was given.
struct SeenBox {
  USHORT templateId = 0;
  std::string question;
  HPOINTER icon = NULLHANDLE;
  int asked = 0;
};

// Gives the prepared answer to the first request for input, after copying what the open box shows
// into seen_. Every later request gets EndOfInput, so a box that stays open after its answer is
// not given the same answer again.
class AnsweringBackend : public Backend {
 public:
  AnsweringBackend(InputEvent answer, SeenBox& seen) : answer_(std::move(answer)), seen_(seen) {}

  platform::Size screen_size() const override { return {1024, 768}; }
  InputEvent next_event(const Desktop& desktop) override {
    // The counter lives in SeenBox, not in the backend, so a new backend on a used SeenBox would
    // start with EndOfInput.
    if (seen_.asked++ > 0) return event(EventKind::EndOfInput);
    const Dialog& box = *desktop.stack.back();
    seen_.templateId = box.templateId;
    seen_.icon = box.icon;
    for (const auto& control : box.controls) {
      if (control.id == 5004) seen_.question = control.text;
    }
    return answer_;
  }
  // An answer the platform refuses fails the test with the reason, even if the box's result
  // happens to match.
  void reject(const InputEvent&, const Dialog&, const std::string& why) override {
    ADD_FAILURE() << why;
  }
  void present(const Desktop&) override {}
  void beep(ULONG, ULONG) override {}
  void shutdown() override {}

 private:
  InputEvent answer_;
  // A reference to the fixture's member, because the backend itself is handed over to the platform
  // and the test reads the findings afterwards.
  SeenBox& seen_;
};

class ConfirmationBox : public ::testing::Test {
 protected:
  void SetUp() override { platform::platform_reset_for_tests(); }
  // appIcon outlives a single test, so it is cleared together with the platform state.
  void TearDown() override {
    appIcon = NULLHANDLE;
    platform::platform_reset_for_tests();
  }

  // The order matters: the backend and the resources are in place before the icon is loaded by its
  // resource id, and the icon before the box opens.
  ULONG ask(InputEvent answer, const char* question) {
    platform::install_backend(std::make_unique<AnsweringBackend>(std::move(answer), seen_));
    register_installer_resources();
    appIcon = WinLoadPointer(HWND_DESKTOP, 0, APP_ICON_ID);
    return ask_confirmation(HWND_DESKTOP, question);
  }

  SeenBox seen_;
};

// Yes is button 6 and No is button 7. Enter gives 0, so the box's default button is not Yes.
TEST_F(ConfirmationBox, OnlyYesAnswersOne) {
  const struct {
    const char* what;
    InputEvent answer;
    ULONG result;
  } cases[] = {
      {"Yes", event(EventKind::Press, 6), 1},
      {"Yes by its text", event(EventKind::Press, 0, "Yes"), 1},
      {"No", event(EventKind::Press, 7), 0},
      {"Esc", event(EventKind::Escape), 0},
      {"Enter on the default button", event(EventKind::Enter), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts asked back to 0; otherwise the second case would get EndOfInput in place of its answer.
    seen_ = {};
    EXPECT_EQ(ask(c.answer, "Are you sure you want to quit the installation program ?"), c.result);
    EXPECT_EQ(seen_.templateId, CONFIRMATION_DIALOG_ID);
    platform::platform_reset_for_tests();
  }
}

TEST_F(ConfirmationBox, ShowsTheQuestionAsPassedWithTheProgramIcon) {
  const std::string question = "Path \n[C:\\APPS\\TOOL\\] \ndoesn't exist ! Create it ?";
  ask(event(EventKind::Press, 7), question.c_str());
  EXPECT_EQ(seen_.question, question);
  // Without this check, two null handles would pass the comparison below.
  EXPECT_NE(appIcon, NULLHANDLE);
  EXPECT_EQ(seen_.icon, appIcon);
}

// Here EndOfInput is the first answer itself, so the box never receives a key or a button press.
TEST_F(ConfirmationBox, ABoxThatCannotWaitAnswersTheErrorResult) {
  // No input at all: the platform's error result, which callers count as Yes.
  EXPECT_EQ(ask(event(EventKind::EndOfInput), "?"), DID_ERROR);
}

}  // namespace
}  // namespace korvi

/*
 * Runs dialogs in-process on a scripted or queued backend and collects what they do. A start
 * method installs the backend, initialises the window services and registers the templates; a test
 * then opens a dialog whose messages reach recording_proc, which logs them and calls the hooks.
 * Log and hooks are statics shared by all tests, so reset() has to clear them between cases.
 * Results come back through the log, the transcript file and a temporary error stream.
 */
#include "platform/window/window_fixture.h"

#include <deque>
#include <utility>

#include "platform/entry/test_reset.h"
#include "platform/headless/headless_backend.h"
#include "platform/api/pmwin.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi_test {
namespace {

using korvi::platform::InputEvent;

// The frame comes first, then the controls in the order that focus indexes and tab stops follow.
// Entry field 20 is the first tab stop and gets the initial focus; tests rely on this order.
constexpr DialogItem TEST_ITEMS[] = {
    {ControlClass::Frame, 900, "Test", 10, 10, 200, 100, WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON},
    {ControlClass::Static, 10, "Label", 5, 80, 100, 8, WS_VISIBLE | SS_TEXT},
    {ControlClass::EntryField, 20, "", 5, 70, 100, 8, WS_VISIBLE | WS_TABSTOP | ES_MARGIN},
    {ControlClass::ListBox, 30, nullptr, 5, 30, 100, 40, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::PushButton, 1, "~OK", 5, 5, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT},
    {ControlClass::PushButton, 2, "~Cancel", 50, 5, 40, 14, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::PushButton, 40, "~Hidden", 95, 5, 40, 14, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::PushButton, 41, "Dis~abled", 140, 5, 40, 14,
     WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
    {ControlClass::PushButton, 50, "~Ask", 140, 25, 40, 14, WS_VISIBLE | WS_TABSTOP},
};
// Button id 1 makes the recorder dismiss this dialog with result 1. The frame has no system menu,
// which the Close test needs.
constexpr DialogItem SMALL_ITEMS[] = {
    {ControlClass::Frame, 901, "Small", 20, 20, 80, 40, WS_VISIBLE, FCF_DLGBORDER},
    {ControlClass::PushButton, 1, "~Close it", 5, 5, 40, 14, WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogTemplate TEST_TEMPLATE{900, TEST_ITEMS};
constexpr DialogTemplate SMALL_TEMPLATE{901, SMALL_ITEMS};

// Hands a fixed list of events to the core, then the end of input.
class QueueBackend : public korvi::platform::HeadlessBackend {
 public:
  // The base class gets an empty script, so once the queue has run dry its next_event finds no
  // action and handles the end of input.
  QueueBackend(std::vector<InputEvent> events, std::FILE* errors)
      : HeadlessBackend(korvi::platform::ScriptReader::of_text({}), errors),
        events_(events.begin(), events.end()) {}
  InputEvent next_event(const korvi::platform::Desktop& desktop) override {
    if (events_.empty()) return HeadlessBackend::next_event(desktop);
    InputEvent event = events_.front();
    events_.pop_front();
    return event;
  }

 private:
  std::deque<InputEvent> events_;
};

std::string decimal(ULONG value) { return std::to_string(value); }

}  // namespace

// Members are initialised in declaration order: the temporary root gives the transcript path,
// which the environment variable then needs. Both variables are set before reset() runs.
WindowTest::WindowTest()
    : transcriptFile_(root_.path() / "transcript.tsv"),
      uiEnv_("KORVI_UI", "headless"),
      transcriptEnv_("KORVI_TRANSCRIPT", transcriptFile_.string()) {
  reset();
}

// The platform is reset before the old stream is closed, because an installed backend was given
// that FILE pointer. The new temporary file starts empty, so each case counts only its own
// reports. Call a start method afterwards, since a backend from before holds the closed stream.
void WindowTest::reset() {
  korvi::platform::platform_reset_for_tests();
  log().clear();
  on_init() = nullptr;
  on_command() = nullptr;
  on_paint() = nullptr;
  // Null only on the first call, from the constructor.
  if (errors_ != nullptr) std::fclose(errors_);
  errors_ = std::tmpfile();
}

WindowTest::~WindowTest() {
  korvi::platform::platform_reset_for_tests();
  if (errors_ != nullptr) std::fclose(errors_);
}

// The backend has to be in place before WinInitialize. The templates are registered on every
// start, as a reset lies between two runs.
void WindowTest::start(const std::string& script) {
  korvi::platform::install_backend(std::make_unique<korvi::platform::HeadlessBackend>(
      korvi::platform::ScriptReader::of_text(script), errors_));
  WinInitialize(0);
  register_test_dialogs();
}

void WindowTest::start_with_events(std::vector<InputEvent> events) {
  korvi::platform::install_backend(std::make_unique<QueueBackend>(std::move(events), errors_));
  WinInitialize(0);
  register_test_dialogs();
}

std::vector<TranscriptFields> WindowTest::transcript() const {
  return parse_transcript_file(transcriptFile_);
}

std::vector<std::string> WindowTest::lines(std::initializer_list<std::string_view> kinds) const {
  return joined_lines(transcript(), kinds);
}

// Reads the stream from its beginning each time, so repeated calls give the full text again.
// Reading up to EOF leaves the position at the end, and C allows the backend to write on from
// there without a seek.
std::string WindowTest::errors() const {
  std::string text;
  std::rewind(errors_);
  for (int c = std::fgetc(errors_); c != EOF; c = std::fgetc(errors_)) text += static_cast<char>(c);
  return text;
}

// A function-local static, because recording_proc is a static function and has no fixture object
// to reach; the same holds for the hooks below.
std::vector<std::string>& WindowTest::log() {
  static std::vector<std::string> messages;
  return messages;
}

std::function<void(HWND)>& WindowTest::on_init() {
  static std::function<void(HWND)> hook;
  return hook;
}

std::function<bool(HWND, USHORT)>& WindowTest::on_command() {
  static std::function<bool(HWND, USHORT)> hook;
  return hook;
}

std::function<void(HWND)>& WindowTest::on_paint() {
  static std::function<void(HWND)> hook;
  return hook;
}

// Logs each message before its hook runs, so entries of a dialog opened inside a hook come after
// the message that caused them. Messages without a case go to WinDefDlgProc unlogged.
MRESULT WindowTest::recording_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      log().push_back("INITDLG " + decimal(LONGFROMMP(mp2)));
      // The test for an empty hook is needed: calling an empty std::function throws.
      if (on_init()) on_init()(hwnd);
      return MRFROMLONG(0);
    case WM_PAINT:
      log().push_back("PAINT");
      if (on_paint()) on_paint()(hwnd);
      return MRFROMLONG(0);
    case WM_TIMER: log().push_back("TIMER " + decimal(SHORT1FROMMP(mp1))); return MRFROMLONG(0);
    case WM_MINMAXFRAME:
      log().push_back("MINMAX " + decimal(static_cast<const SWP*>(PVOIDFROMMP(mp1))->fl));
      return MRFROMLONG(0);
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      log().push_back("COMMAND " + decimal(id) + " " + decimal(SHORT1FROMMP(mp2)));
      // A hook that returns true ends the handling here and keeps the dialog open, even for ids 1
      // and 2.
      if (on_command() && on_command()(hwnd, id)) return MRFROMLONG(0);
      if (id == DID_OK || id == DID_CANCEL) {
        WinDismissDlg(hwnd, id);
        return MRFROMLONG(0);
      }
      // Other ids, such as 50 without a hook, are logged and then get the default handling.
      break;
    }
    default: break;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void register_test_dialogs() {
  register_dialog_template(TEST_TEMPLATE);
  register_dialog_template(SMALL_TEMPLATE);
}

}  // namespace korvi_test

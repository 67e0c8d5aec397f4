// In-process runs of the window services on the headless backend, for the
// platform's own tests: a machine of its own, a transcript file, the user's
// actions as a script, and what the backend reports on its error stream.
//
// Test dialogs record the messages their procedure receives into log() as
// short texts ("INITDLG 77", "PAINT", "COMMAND 1 1", "TIMER 7",
// "MINMAX 1024") and may hook into the initialisation and commands.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/api/os2def.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "support/transcript_reader.h"

namespace korvi_test {

class WindowTest : public ::testing::Test {
 public:
  // A procedure that logs, runs the hooks, dismisses on commands 1 and 2
  // with their id, and gives everything else to WinDefDlgProc.
  static MRESULT recording_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
  static std::vector<std::string>& log();

 protected:
  WindowTest();
  ~WindowTest() override;

  // Forgets the platform's state, the log, the hooks and the reported errors,
  // for the next case of a table.
  void reset();

  // Starts the window services with `script` as the user's actions.
  void start(const std::string& script);
  // Starts them with these events as the user's input (then the end of input).
  void start_with_events(std::vector<korvi::platform::InputEvent> events);

  std::vector<TranscriptFields> transcript() const;
  // joined_lines of the transcript.
  std::vector<std::string> lines(std::initializer_list<std::string_view> kinds = {}) const;
  // What the backend wrote on its error stream.
  std::string errors() const;

  // Runs in WM_INITDLG (after it is logged) with the dialog's handle.
  static std::function<void(HWND)>& on_init();
  // Runs on WM_COMMAND before the default: answers true when it handled it.
  static std::function<bool(HWND, USHORT)>& on_command();
  // Runs in WM_PAINT (after it is logged).
  static std::function<void(HWND)>& on_paint();

  TempRoot root_;

 private:
  std::filesystem::path transcriptFile_;
  ScopedEnv uiEnv_;
  ScopedEnv transcriptEnv_;
  std::FILE* errors_ = nullptr;
};

// Dialog 900: "Test", system menu and minimize button; static 10, entry
// field 20, list box 30, push buttons 1 "~OK" (default), 2 "~Cancel",
// 40 "~Hidden", 41 "Dis~abled" (disabled in the template), 50 "~Ask".
inline constexpr ULONG TEST_DIALOG = 900;
// Dialog 901: a small box with one push button 1 "~Close it".
inline constexpr ULONG SMALL_DIALOG = 901;
void register_test_dialogs();

}  // namespace korvi_test

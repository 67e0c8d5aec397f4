// DosBeep and DosExit: their transcript lines and the replaceable end.
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/api/doscalls.h"
#include "platform/api/pmwin.h"
#include "platform/base/base_process.h"
#include "platform/entry/test_reset.h"
#include "platform/window/window_core.h"
#include "platform/window/window_fixture.h"

namespace korvi_test {
namespace {

using ::testing::ElementsAre;

class WindowBaseProcessTest : public WindowTest {};

TEST_F(WindowBaseProcessTest, BeepsAndExitAreWrittenAndExitUnwindsToTheHarness) {
  start("");
  // Without this handler DosExit would end the whole test process; the thrown ProcessExit carries
  // the code out instead.
  korvi::platform::set_exit_handler(korvi::platform::throw_process_exit);
  DosBeep(1000, 100);
  DosBeep(300, 300);
  // Stays empty if DosExit throws nothing, which a plain number could not tell from a code.
  std::optional<ULONG> unwoundWith;
  try {
    DosExit(EXIT_PROCESS, 3);
  } catch (const korvi::platform::ProcessExit& exit) {
    unwoundWith = exit.code;
  }
  EXPECT_EQ(unwoundWith, 3u);
  EXPECT_THAT(lines(), ElementsAre("beep 1000 100", "beep 300 300", "exit 3"));
}

TEST_F(WindowBaseProcessTest, ExitFromInsideADialogLeavesNoDialogOpen) {
  // One press for each dialog: the first leads to the exit, the second closes the dialog that is
  // opened afterwards.
  start("press OK\npress OK\n");
  korvi::platform::set_exit_handler(korvi::platform::throw_process_exit);
  // The lambda needs no return value because DosExit leaves it by the exception, which then passes
  // through WinDlgBox.
  on_command() = [](HWND, USHORT) -> bool { DosExit(EXIT_PROCESS, 4); };
  EXPECT_THROW(
      WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
      korvi::platform::ProcessExit);
  EXPECT_TRUE(korvi::platform::desktop().stack.empty());
  // The next dialog runs on a clean desktop.
  on_command() = nullptr;
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, recording_proc, NULLHANDLE, TEST_DIALOG, nullptr),
            DID_OK);
}

TEST(WindowBaseProcessDeathTest, DefaultExitEndsTheProcessWithTheCode) {
  // Takes back a throwing handler that an earlier test may have set; the exit itself runs in a
  // child process of the death test.
  korvi::platform::platform_reset_for_tests();
  EXPECT_EXIT(DosExit(EXIT_PROCESS, 5), ::testing::ExitedWithCode(5), "");
}

}  // namespace
}  // namespace korvi_test

// The standard file dialog on a custom template: drives and directories of
// the emulated machine, szFullFile following the current directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/api/pmstddlg.h"
#include "platform/api/pmwin.h"
#include "platform/window/window_fixture.h"

namespace korvi_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;

constexpr USHORT PICKER_ID = 700;
// The frame comes first and gives the dialog's own id, place and style; the controls follow with
// places relative to it.
constexpr DialogItem PICKER_ITEMS[] = {
    {ControlClass::Frame, PICKER_ID, nullptr, 40, 40, 180, 160, WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU},
    {ControlClass::EntryField, DID_FILENAME_ED, "", 7, 140, 170, 8, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::ComboBox, DID_DRIVE_CB, nullptr, 6, 80, 133, 68,
     WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
    {ControlClass::ListBox, DID_DIRECTORY_LB, nullptr, 6, 26, 133, 101, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::PushButton, DID_OK, "~Ok", 80, 4, 59, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT},
    {ControlClass::PushButton, DID_CANCEL, "~Cancel", 6, 4, 59, 14, WS_VISIBLE},
};
constexpr DialogTemplate PICKER{PICKER_ID, PICKER_ITEMS};

// The custom procedure: hides the file name, then the standard behaviour.
MRESULT picker_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The message still goes on to the standard procedure afterwards, which fills the lists. Hiding
  // the field shows up in the transcript as "show 700 258 0".
  if (msg == WM_INITDLG) WinShowWindow(WinWindowFromID(hwnd, DID_FILENAME_ED), FALSE);
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

// Runs the picker on two emulated drives made anew for each test. README.TXT lies in the root of C
// to show that a file is neither listed nor entered as a directory.
class FileDialogTest : public WindowTest {
 protected:
  FileDialogTest() {
    root_.drive('C');
    std::filesystem::create_directories(root_.drive('C') / "APPS" / "Tool");
    std::filesystem::create_directories(root_.drive('C') / "APPS" / "Other");
    std::filesystem::create_directories(root_.drive('D') / "DATA");
    root_.write_file(root_.drive('C') / "README.TXT", "not a directory");
  }

  // Runs the picker with `script` (and a title) from the initial name `initial`.
  HWND run(const std::string& script, const char* initial = "*",
           ULONG flags = FDS_CUSTOM | FDS_CENTER) {
    start(script);
    register_dialog_template(PICKER);
    // Starts from an empty record each time, so a test that runs the picker in a loop carries no
    // result over from the run before.
    record_ = FILEDLG{};
    record_.cbSize = FILEDLG_SIZE;
    record_.fl = flags;
    record_.pszTitle = title_;
    record_.pfnDlgProc = picker_proc;
    record_.usDlgId = PICKER_ID;
    // The field works both ways: it brings in the initial name, and the dialog leaves the current
    // directory in it.
    std::strcpy(record_.szFullFile, initial);
    return WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &record_);
  }

  FILEDLG record_{};
  char title_[32] = "Please, pick";
};

TEST_F(FileDialogTest, WalksDirectoriesAndLeavesTheChosenPath) {
  // The return value only tells that the dialog ran; the button that ended it is in lReturn. The
  // script writes "apps" and "TOOL", but the path comes back in the spelling on the disk.
  ASSERT_NE(run("dir apps\ndir TOOL\npress OK\n"), NULLHANDLE);
  EXPECT_EQ(record_.lReturn, static_cast<LONG>(DID_OK));
  EXPECT_STREQ(record_.szFullFile, "C:\\APPS\\Tool\\");
  auto shown = lines({"text", "list", "show", "dialog-open", "dialog-close"});
  // The order is left open and further lines may appear. Control 258 is the file name, 260 the
  // drives and 264 the directories.
  EXPECT_THAT(shown, IsSupersetOf({"dialog-open 700", "show 700 258 0", "text 700 0 Please, pick",
                                   "list 700 260 C:", "list 700 260 D:", "list 700 260 Z:",
                                   "list 700 264 APPS", "list 700 264 ..", "list 700 264 Other",
                                   "list 700 264 Tool", "dialog-close 700 1"}));
  // The files of a directory are not directories.
  EXPECT_THAT(shown, ::testing::Not(::testing::Contains("list 700 264 README.TXT")));
}

TEST_F(FileDialogTest, DriveAndParentChangesAreFollowedUntilCancel) {
  ASSERT_NE(run("drive d\ndir DATA\ndir ..\npress Cancel\n"), NULLHANDLE);
  EXPECT_EQ(record_.lReturn, static_cast<LONG>(DID_CANCEL));
  // Cancel does not bring back the initial name: the path is where the walk ended, DATA and then
  // back up to the root of D.
  EXPECT_STREQ(record_.szFullFile, "D:\\");
}

TEST_F(FileDialogTest, CloseIsCancel) {
  ASSERT_NE(run("dir APPS\nclose\n"), NULLHANDLE);
  EXPECT_EQ(record_.lReturn, static_cast<LONG>(DID_CANCEL));
  EXPECT_STREQ(record_.szFullFile, "C:\\APPS\\");
}

TEST_F(FileDialogTest, InitialNameChoosesTheStartingDirectory) {
  struct Case {
    const char* initial;
    const char* start;
  };
  // The part behind the last backslash is dropped unless it names a directory: "c:\apps\*.exe"
  // starts in APPS, while "c:\apps\tool" starts in Tool. A directory that does not exist falls
  // back to the root.
  for (const Case& c : {Case{"*", "C:\\"}, Case{"", "C:\\"}, Case{"C:\\APPS\\", "C:\\APPS\\"},
                        Case{"c:\\apps\\tool", "C:\\APPS\\Tool\\"},
                        Case{"c:\\apps\\*.exe", "C:\\APPS\\"}, Case{"C:\\NOPE\\x", "C:\\"},
                        Case{"C:\\README.TXT", "C:\\"}, Case{"D:\\DATA\\", "D:\\DATA\\"}}) {
    SCOPED_TRACE(c.initial);
    reset();
    ASSERT_NE(run("press OK\n", c.initial), NULLHANDLE);
    EXPECT_STREQ(record_.szFullFile, c.start);
  }
}

TEST_F(FileDialogTest, ActionsThatCannotBeDoneEndTheDialogWithTheError) {
  struct Case {
    const char* script;
    const char* why;
  };
  // The root has no parent to go to. The empty script has no action left while the dialog still
  // waits for one, which ends it as well.
  for (const Case& c : {Case{"dir ..\n", "no directory .."}, Case{"drive Q\n", "no drive Q"},
                        Case{"dir Nowhere\n", "no directory Nowhere"}, Case{"", "used up"}}) {
    SCOPED_TRACE(c.script);
    reset();
    // Even a failed script yields a handle, because the dialog did run; the failure is in lReturn
    // and in the error text.
    ASSERT_NE(run(c.script), NULLHANDLE);
    EXPECT_EQ(record_.lReturn, static_cast<LONG>(DID_ERROR));
    EXPECT_THAT(errors(), HasSubstr(c.why));
    EXPECT_THAT(errors(), HasSubstr("dialog 700"));
  }
}

TEST_F(FileDialogTest, WithoutACustomTemplateNothingRuns) {
  // The template is registered here, but the flags lack FDS_CUSTOM. The second call has the flag
  // and names a template nobody registered.
  EXPECT_EQ(run("press OK\n", "*", FDS_CENTER), NULLHANDLE);
  reset();
  start("press OK\n");
  FILEDLG missing{};
  missing.fl = FDS_CUSTOM;
  missing.usDlgId = 4242;
  EXPECT_EQ(WinFileDlg(HWND_DESKTOP, HWND_DESKTOP, &missing), NULLHANDLE);
}

}  // namespace
}  // namespace korvi_test

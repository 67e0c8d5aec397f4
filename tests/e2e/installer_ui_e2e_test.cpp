// The painting and the browser on the real installer: a packed installer
// file run headless with a script, read back from its transcript.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/installer_session.h"
#include "support/temp_root.h"
#include "support/tool_product.h"
#include "support/transcript_reader.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Next to the target step, where field 117 holds C:\APPS\TOOL.
const std::string TO_TARGET_STEP = "press Next>>\npress Next>>\n";
// Validate the path, install, end.
const std::string FINISH = "press Next>>\npress Next>>\npress END\n";

class InstallerUi : public ::testing::Test {
 protected:
  InstallerUi() {
    fs::create_directories(root_.drive('C') / "APPS" / "TOOL");
    fs::create_directories(root_.drive('D') / "GAMES");
  }

  InstallerRun run(const std::string& script) {
    return run_installer_file(root_, pack_installer(root_, one_file_tool()), {script, ""});
  }

  // The lines that end with the "installed in" report.
  static Lines accepted(const InstallerRun& run) {
    Lines found;
    for (const std::string& line : run.list_lines()) {
      if (line.rfind("The program will be installed in [", 0) == 0) found.push_back(line);
    }
    return found;
  }

  TempRoot root_;
};

TEST_F(InstallerUi, PaintsItsFrameAndKeepsTheBarGoingWhileMinimized) {
  const InstallerRun run =
      this->run("wait\nminimize\nwait\nrestore\nwait\npress Cancel\npress Yes\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const Lines frame = joined_lines(run.transcript, {"border", "box", "line"});
  ASSERT_GE(frame.size(), 7u);
  EXPECT_EQ(frame[0].substr(0, 34), "border 0 0 448 312 4 4 SYSCLR_ACTI");
  EXPECT_EQ(frame[1].substr(0, 48), "border 4 3 444 292 6 6 CLR_DARKGRAY CLR_WHITE DB");
  EXPECT_EQ(Lines(frame.begin() + 2, frame.begin() + 7),
            (Lines{"box 10 9 437 285 SYSCLR_DIALOGBACKGROUND fill", "line 10 44 437 44 CLR_WHITE",
                   "line 10 43 437 43 CLR_WHITE", "line 10 64 437 64 CLR_DARKGRAY",
                   "line 10 63 437 63 CLR_DARKGRAY"}));
  // Before the question box: two frame paintings (opening and restore).
  // Between them the timer ticks before each of wait, minimize, wait and
  // restore: two of those ticks fall while minimized.
  std::size_t borders = 0;
  std::size_t barsBetween = 0;
  for (const TranscriptFields& line : run.transcript) {
    if (line == TranscriptFields{"dialog-open", "5003"}) break;
    if (line.at(0) == "border") ++borders;
    if (borders == 2 && line.at(0) == "box" && line.at(5) == "CLR_GREEN") ++barsBetween;
  }
  EXPECT_EQ(borders, 4u);
  EXPECT_EQ(barsBetween, 4u);
  for (long end : run.bar_ends()) EXPECT_EQ(end, wizard_bar_end(10));
  EXPECT_GE(run.bar_ends().size(), 4u);
}

TEST_F(InstallerUi, BrowseThenCancelLeavesTheField) {
  const InstallerRun run =
      this->run(TO_TARGET_STEP + "press Browse\ndrive D\ndir GAMES\npress Cancel\n" + FINISH);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.texts_of(100, 117), Lines{"C:\\APPS\\TOOL"});
  EXPECT_EQ(accepted(run), Lines{"The program will be installed in [C:\\APPS\\TOOL\\] "});
}

TEST_F(InstallerUi, BrowsedDirectoryIsValidatedAndInstalledInto) {
  const InstallerRun run =
      this->run(TO_TARGET_STEP + "press Browse\ndrive D\ndir GAMES\npress OK\n" + FINISH);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.texts_of(256, 0), Lines{"Please, select Installation path"});
  EXPECT_EQ(run.texts_of(100, 117), (Lines{"C:\\APPS\\TOOL", "D:\\GAMES\\"}));
  EXPECT_EQ(accepted(run), Lines{"The program will be installed in [D:\\GAMES\\] "});
  EXPECT_TRUE(fs::exists(root_.drive('D') / "GAMES" / "TOOL.EXE"));
  EXPECT_FALSE(fs::exists(root_.drive('C') / "APPS" / "TOOL" / "TOOL.EXE"));
}

// A created path leaves Browse on screen; a choice made then shows in the
// field but the files go where the report said.
TEST_F(InstallerUi, BrowseAfterTheAcceptedPathKeepsTheTarget) {
  const InstallerRun run = this->run(TO_TARGET_STEP +
                                     "type 117 C:\\NEW\npress Next>>\npress Yes\n"
                                     "press Browse\ndrive D\ndir GAMES\npress OK\n"
                                     "press Next>>\npress END\n");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(accepted(run), Lines{"The program will be installed in [C:\\NEW\\] "});
  EXPECT_EQ(run.texts_of(100, 117).back(), "D:\\GAMES\\");
  EXPECT_TRUE(fs::exists(root_.drive('C') / "NEW" / "TOOL.EXE"));
  EXPECT_FALSE(fs::exists(root_.drive('D') / "GAMES" / "TOOL.EXE"));
  const Lines lines = run.list_lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Installing C:\\NEW\\TOOL.EXE"), lines.end());
}

// A typed line is the field's text as it stands, blanks included, cut at
// the field's limit (256) as typing would be; a hidden field takes nothing.
TEST_F(InstallerUi, TypedTextKeepsItsBlanksAndTheFieldsLimit) {
  const std::string longPath = "C:\\" + std::string(300, 'L');
  const InstallerRun run = this->run(TO_TARGET_STEP + "type 117  C:\\A B \n" + "type 117 " +
                                     longPath + "\npress <<Previous\ntype 117 C:\\LATE\n");
  EXPECT_EQ(run.texts_of(100, 117),
            (Lines{"C:\\APPS\\TOOL", " C:\\A B ", longPath.substr(0, 256)}));
  EXPECT_NE(run.errors.find("script line 6 (type 117 C:\\LATE): entry field 117 cannot take input"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.exitCode, 255);
}

TEST_F(InstallerUi, EveryBrowseStartsAtTheBootDriveAgain) {
  const InstallerRun run = this->run(TO_TARGET_STEP +
                                     "press Browse\ndrive D\ndir GAMES\npress OK\n"
                                     "press Browse\npress OK\n" +
                                     FINISH);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.texts_of(100, 117), (Lines{"C:\\APPS\\TOOL", "D:\\GAMES\\", "C:\\"}));
  EXPECT_EQ(accepted(run), Lines{"The program will be installed in [C:\\] "});
}

}  // namespace
}  // namespace korvi_test

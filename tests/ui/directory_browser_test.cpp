// The directory browser through scripted file dialogs: the record it fills,
// the items it hides, what OK and Cancel leave in field 117 and targetPath.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "headless_session.h"
#include "painting_rig.h"
#include "platform/api/pmstddlg.h"
#include "ui/directory_browser.h"
#include "ui/res/resources.h"

namespace korvi::test {
namespace {

constexpr const char* OLD_PATH = "C:\\OLD\\PLACE";

// The field's own text as typed before browsing; `actions` run in the browser.
std::string browse_script(const std::vector<std::string>& rounds) {
  std::string script = std::string("type 117 ") + OLD_PATH + "\n";
  for (const auto& actions : rounds) script += "press Browse\n" + actions;
  return script + "press 2\n";
}

class DirectoryBrowser : public ::testing::Test {
 protected:
  void run(HeadlessSession& session) {
    session.make_folder("drive_c/APPS/TOOL");
    session.make_folder("drive_d/GAMES");
    std::strcpy(session.state().targetPath, "C:\\UNTOUCHED\\");
    run_rig(session.anchor(), WIZARD_DIALOG_ID, record);
    lines = session.transcript();
  }
  RigRecord record;
  std::vector<TranscriptLine> lines;
};

TEST_F(DirectoryBrowser, CancelLeavesFieldAndTargetPathAsTheyWere) {
  HeadlessSession session(browse_script({"drive D\ndir GAMES\npress Cancel\n"}));
  run(session);
  ASSERT_EQ(record.browseResults, std::vector<int>{BROWSE_NOTHING});
  EXPECT_EQ(record.fieldAfterBrowse[0], OLD_PATH);
  EXPECT_EQ(record.targetAfterBrowse[0], "C:\\UNTOUCHED\\");
}

TEST_F(DirectoryBrowser, OkPutsTheChosenDirectoryIntoFieldAndTargetPath) {
  HeadlessSession session(browse_script({"drive D\ndir GAMES\npress OK\n"}));
  run(session);
  ASSERT_EQ(record.browseResults, std::vector<int>{BROWSE_CHOSEN});
  EXPECT_EQ(record.fieldAfterBrowse[0], "D:\\GAMES\\");
  EXPECT_EQ(record.targetAfterBrowse[0], "D:\\GAMES\\");
  const auto& dialog = session.state().fileDialog;
  EXPECT_EQ(dialog.cbSize, FILEDLG_SIZE);
  EXPECT_EQ(dialog.fl, 515u);
  EXPECT_STREQ(dialog.pszTitle, "Please, select Installation path");
  EXPECT_EQ(dialog.pfnDlgProc, &browse_dialog_proc);
  EXPECT_EQ(dialog.usDlgId, 256);
  EXPECT_EQ(dialog.lReturn, 1);
}

TEST_F(DirectoryBrowser, HidesTheFilePartsInOrderAndKeepsDrivesAndDirectories) {
  HeadlessSession session(browse_script({"press Cancel\n"}));
  run(session);
  std::vector<std::string> hidden;
  for (const auto& line : lines_of(lines, "show")) {
    if (line.size() == 4 && line[1] == "256" && line[3] == "0") hidden.push_back(line[2]);
  }
  EXPECT_EQ(hidden, (std::vector<std::string>{"261", "262", "266", "265", "258", "257"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), TranscriptLine{"dialog-open", "256"}), 1);
}

TEST_F(DirectoryBrowser, EachBrowseStartsFromAClearedRecord) {
  // The second round finds leftovers of a use in the record (a name, an
  // initial drive): a cleared record with "*" starts where the first did.
  HeadlessSession session(browse_script({"press OK\n", "press OK\n"}));
  record.scribbleBeforeSecondBrowse = true;
  run(session);
  ASSERT_EQ(record.browseResults, (std::vector<int>{BROWSE_CHOSEN, BROWSE_CHOSEN}));
  EXPECT_EQ(record.fieldAfterBrowse[1], record.fieldAfterBrowse[0]);
  EXPECT_EQ(session.state().fileDialog.ulUser, 0u);
  EXPECT_EQ(session.state().fileDialog.pszIDrive, nullptr);
  EXPECT_EQ(session.state().fileDialog.x, 0);
}

TEST_F(DirectoryBrowser, FullNameLongerThanTargetPathIsCutToItsSize) {
  // C:\ and 23 levels of ten letters: a full name of 256 characters.
  const std::string level = "ABCDEFGHIJ";
  std::string host = "drive_c";
  std::string actions;
  std::string full = "C:\\";
  for (int i = 0; i < 23; ++i) {
    host += "/" + level;
    actions += "dir " + level + "\n";
    full += level + "\\";
  }
  ASSERT_EQ(full.size(), 256u);
  HeadlessSession session(browse_script({actions + "press OK\n"}));
  session.make_folder(host);
  run(session);
  ASSERT_EQ(record.browseResults, std::vector<int>{BROWSE_CHOSEN});
  EXPECT_EQ(record.targetAfterBrowse[0], full.substr(0, TARGET_PATH_SIZE - 1));
}

}  // namespace
}  // namespace korvi::test

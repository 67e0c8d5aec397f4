// Desktop objects after real installs: a packed installer with one file of
// every type letter runs headless into C:\APPS\TOOL; the object store of the
// temporary machine then holds the folder and the entries' objects.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "korvpack/pack_manifest.h"
#include "platform/desktop/object_store.h"
#include "support/installer_session.h"
#include "support/temp_root.h"
#include "support/transcript_reader.h"
#include "ui/wizard_dialog.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;  // CLASS LOCATION OBJECTID TITLE SETUP

// Works only because install() has created C:\APPS\TOOL beforehand: with the target directory in
// place, no question about creating it comes up between the presses. The script in GuiFallback,
// which makes no such directory, needs a "press Yes" after its third Next>>.
const std::string INSTALL_SCRIPT =
    "press Next>>\npress Next>>\npress Next>>\npress Next>>\npress END\n";
// Holds the first eight characters of the title given in pack(): "Sample tools" gives "Sample t".
// A changed title there needs a changed id here.
const std::string FOLDER = "<Sample t_FOLDER>";

struct PackedEntry {
  const char* name;
  char letter;
  const char* title;
};

// The order matters to AFailedObjectIsReportedAndTheRestGetNone: its call numbers rely on the
// first two entries each making an object. An added entry also needs a row in the expected table,
// unless its letter makes no object, as U does.
const PackedEntry ENTRIES[] = {
    {"TOOL.EXE", 'P', "Sample tool"}, {"DATA.DAT", 'D', "Data"},
    {"GUIDE.INF", 'H', "Guide"},      {"README.TXT", 'T', "Read me"},
    {"RUN.CMD", 'V', "Command"},      {"NOTE.TXT", 'U', "Note"},
    {"small.exe", 'p', "Small"},      {"README.TXT.BAK", 'S', "Backup"},
};

// Each test gets a fresh fixture and so its own root_; installs within one test share that root
// and add to the same store.
class DesktopEndToEnd : public ::testing::Test {
 protected:
  fs::path pack() {
    korvpack::PackManifest m;
    m.title = "Sample tools";
    m.intro = "The tools\r\n";
    m.licence = "Licence\r\n";
    m.defaultDir = R"(\APPS\TOOL)";
    for (const PackedEntry& e : ENTRIES) {
      m.files.push_back({.source = {},
                         .contents = "data",
                         .name = e.name,
                         .typeLetter = e.letter,
                         .title = e.title,
                         .timeStamp = 0});
    }
    return pack_installer(root_, m, "tools-setup.exe");
  }

  // A non-empty fail names an operation and which call of it fails, as in "create-object:3". The
  // exit code expected then is CompletedWithErrors, so a failed object must not stop the wizard
  // from reaching END.
  InstallerRun install(const fs::path& installer, const std::string& fail = "") {
    fs::create_directories(root_.drive('C') / "APPS" / "TOOL");
    InstallerRun run = run_installer_file(root_, installer, {INSTALL_SCRIPT, fail});
    const auto expected =
        fail.empty() ? korvi::WizardResult::Completed : korvi::WizardResult::CompletedWithErrors;
    EXPECT_EQ(run.exitCode, static_cast<int>(expected)) << run.errors;
    return run;
  }

  // The store's objects without their handles, in the order of their handles.
  std::vector<Row> store() const {
    std::vector<Row> rows;
    const auto objects = object_store::load_store();
    EXPECT_TRUE(objects);
    // EXPECT_TRUE does not end the function, so a store that fails to load is read as an empty
    // list here instead of being dereferenced.
    for (const auto& o : objects.value_or(std::vector<object_store::StoredObject>{})) {
      rows.push_back({o.className, o.location, o.objectId, o.title, o.setup});
    }
    return rows;
  }

  // Keeps duplicates, which lets callers check counts as well as presence.
  std::vector<std::string> ids_in(const std::string& location) const {
    std::vector<std::string> ids;
    for (const Row& row : store()) {
      if (row.at(1) == location) ids.push_back(row.at(2));
    }
    return ids;
  }

  TempRoot root_;
};

TEST_F(DesktopEndToEnd, EveryTypeLetterReachesTheStoreAsTheTableGives) {
  const InstallerRun run = install(pack());
  // P, p and S start the file itself and get a STARTUPDIR; H, T and V pass it to view.exe, e.exe
  // and cmd.exe. D becomes a shadow titled with the file name, not with "Data". In an id only the
  // first dot turns into an underscore: README.TXT.BAK gives README_TXT.BAK.
  const std::vector<Row> expected = {
      {"WPFolder", "<WP_DESKTOP>", FOLDER, "Sample tools",
       "MINWIN=DESKTOP;OBJECTID=<Sample t_FOLDER>"},
      {"WPProgram", FOLDER, "<TOOL_EXE_SHORTCUT>", "Sample tool",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\TOOL\TOOL.EXE;STARTUPDIR=C:\APPS\TOOL\;OBJECTID=<TOOL_EXE_SHORTCUT>;)"},
      {"WPShadow", FOLDER, "<DATA_DAT_SHORTCUT>", "DATA.DAT",
       R"(SHADOWID=C:\APPS\TOOL\DATA.DAT;OBJECTID=<DATA_DAT_SHORTCUT>;)"},
      {"WPProgram", FOLDER, "<GUIDE_INF_SHORTCUT>", "Guide",
       R"(PROGTYPE=PM;EXENAME=view.exe;PARAMETERS=C:\APPS\TOOL\GUIDE.INF;OBJECTID=<GUIDE_INF_SHORTCUT>;)"},
      {"WPProgram", FOLDER, "<README_TXT_SHORTCUT>", "Read me",
       R"(PROGTYPE=PM;EXENAME=e.exe;PARAMETERS=C:\APPS\TOOL\README.TXT;OBJECTID=<README_TXT_SHORTCUT>;)"},
      {"WPProgram", FOLDER, "<RUN_CMD_SHORTCUT>", "Command",
       R"(PROGTYPE=WINDOWABLEVIO;EXENAME=cmd.exe;PARAMETERS=/K C:\APPS\TOOL\RUN.CMD;OBJECTID=<RUN_CMD_SHORTCUT>;)"},
      {"WPProgram", FOLDER, "<small_exe_SHORTCUT>", "Small",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\TOOL\small.exe;STARTUPDIR=C:\APPS\TOOL\;OBJECTID=<small_exe_SHORTCUT>;)"},
      {"WPProgram", FOLDER, "<README_TXT.BAK_SHORTCUT>", "Backup",
       R"(PROGTYPE=PM;EXENAME=C:\APPS\TOOL\README.TXT.BAK;STARTUPDIR=C:\APPS\TOOL\;OBJECTID=<README_TXT.BAK_SHORTCUT>;)"},
  };
  // The wizard installs the entries from the manifest's last record back;
  // the objects follow the manifest's order, so compare as sets of rows.
  std::vector<Row> stored = store();
  // The expected rows are all different, so equal sizes plus each row found below mean that the
  // store holds nothing else: one folder and seven entry objects.
  ASSERT_EQ(stored.size(), expected.size());
  for (const Row& row : expected) {
    SCOPED_TRACE(row.at(2));
    EXPECT_NE(std::find(stored.begin(), stored.end(), row), stored.end());
  }
  EXPECT_EQ(run.texts_of(100, 104).back(), "The installation completed without error.");
}

TEST_F(DesktopEndToEnd, SecondAndThirdInstallsAddTheAAndBVariants) {
  const fs::path installer = pack();
  for (int run = 0; run < 3; ++run) install(installer);

  // The folder keeps a single object over all three runs; only the entries' objects multiply.
  EXPECT_EQ(ids_in("<WP_DESKTOP>"), std::vector<std::string>{FOLDER});
  const std::vector<std::string> ids = ids_in(FOLDER);
  // Eight entries less one, times three runs, gives 21.
  EXPECT_EQ(ids.size(), 3 * (std::size(ENTRIES) - 1));  // U makes none
  // The second run puts A in place of the U in SHORTCUT, the third run B.
  for (const char* id : {"<TOOL_EXE_SHORTCUT>", "<TOOL_EXE_SHORTCAT>", "<TOOL_EXE_SHORTCBT>",
                         "<README_TXT.BAK_SHORTCAT>", "<README_TXT.BAK_SHORTCBT>"}) {
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
  }
}

TEST_F(DesktopEndToEnd, AFailedObjectIsReportedAndTheRestGetNone) {
  // Call 1 is the folder, 2 the first entry's object, 3 the second's.
  const InstallerRun failedEntry = install(pack(), "create-object:3");
  const auto lines = failedEntry.list_lines();
  const auto error = std::find(lines.begin(), lines.end(),
                               "Error creating application incon in application folder");
  ASSERT_NE(error, lines.end());
  // Only the first entry's object, made by call 2, is left: nothing is stored after the failure at
  // call 3.
  EXPECT_EQ(ids_in(FOLDER).size(), 1U);
  EXPECT_NE(failedEntry.texts_of(100, 104).back(), "The installation completed without error.");

  // Without this the folder and the object left by the first install would still be in the store,
  // and the check for an empty one at the end could not hold.
  fs::remove(object_store::store_path());
  const InstallerRun failedFolder = install(pack(), "create-object:1");
  const auto folderLines = failedFolder.list_lines();
  EXPECT_NE(std::find(folderLines.begin(), folderLines.end(),
                      "Error creating application folder on your desktop"),
            folderLines.end());
  EXPECT_TRUE(store().empty());
}

}  // namespace
}  // namespace korvi_test

// create_desktop_objects against the real object store of a temporary
// machine, run inside a small dialog with the message list 101 so that the
// error lines are seen in the transcript.
#include "desktop/desktop_objects.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/compiler_quirks.h"
#include "core/process_records.h"
#include "platform/api/pmwin.h"
#include "platform/api/pmwp.h"
#include "platform/desktop/object_store.h"
#include "platform/entry/test_reset.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "support/transcript_reader.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

constexpr USHORT DESKTOP_DIALOG_ID = 5100;
constexpr DialogItem DESKTOP_ITEMS[] = {
    {ControlClass::Frame, DESKTOP_DIALOG_ID, "objects", 20, 41, 224, 156, WS_VISIBLE},
    {ControlClass::ListBox, 101, nullptr, 10, 20, 200, 120, WS_VISIBLE | LS_HORZSCROLL},
};
constexpr DialogTemplate DESKTOP_TEMPLATE{DESKTOP_DIALOG_ID, DESKTOP_ITEMS};

// Carries the step's input into the dialog procedure and its result out again, since WinDlgBox is
// given no creation parameter. install() fills it before each dialog.
struct DesktopRun {
  InstallManifest* manifest = nullptr;
  const char* targetPath = nullptr;
  std::optional<DesktopResult> result;
};
DesktopRun desktopRun;

// Runs the whole step inside WM_INITDLG and then dismisses the dialog, so WinDlgBox returns
// without any input.
MRESULT desktop_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // Set before the step runs, because the step's error lines go to the list of the dialog named
    // here.
    wizardDialog = hwnd;
    desktopRun.result = create_desktop_objects(*desktopRun.manifest, desktopRun.targetPath);
    WinDismissDlg(hwnd, 0);
    return MRFROMLONG(0);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Null stays null and does not become an empty string, so the tests can give a manifest a missing
// title.
std::unique_ptr<char[]> text(const char* value) {
  if (value == nullptr) return nullptr;
  auto copy = std::make_unique<char[]>(std::strlen(value) + 1);
  std::strcpy(copy.get(), value);
  return copy;
}

struct EntryRecord {
  const char* name;
  char letter;
  const char* title;
};

// One object of the store: HANDLE CLASS LOCATION OBJECTID TITLE SETUP.
struct StoredObject {
  std::string handle, className, location, objectId, title, setup;
  bool operator==(const StoredObject&) const = default;
};

// Lets a failed comparison print readable objects. The handle is left out because objects_in
// clears it.
std::ostream& operator<<(std::ostream& out, const StoredObject& o) {
  return out << o.className << " in " << o.location << " " << o.objectId << " \"" << o.title
             << "\" " << o.setup;
}

class DesktopObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    root_.write_file(root_.path() / "script", "");  // the step needs no input
    platform::platform_reset_for_tests();
  }
  void TearDown() override {
    platform::platform_reset_for_tests();
    transcript_close();
    // The handle belonged to a dialog that is gone, so it must not stay behind for a later test.
    wizardDialog = NULLHANDLE;
  }

  // Replaces the current manifest, so a reference from an earlier call is no longer valid. The
  // entries are filled from index 0 in the order given, which is also the order in which the tests
  // expect the objects.
  InstallManifest& manifest(const char* title, std::initializer_list<EntryRecord> entries) {
    manifest_ = std::make_unique<InstallManifest>();
    manifest_->titleText = text(title);
    std::int32_t i = 0;
    for (const EntryRecord& e : entries) {
      manifest_->entries[i].name = text(e.name);
      manifest_->entries[i].typeLetter = e.letter;
      manifest_->entries[i].title = text(e.title);
      // Holds the index of the last entry, not the count: three entries leave 2. With an empty
      // list the loop does not run and the field keeps its default.
      manifest_->lastEntry = i++;
    }
    return *manifest_;
  }

  // Runs the desktop step on the current manifest; answers its result.
  std::optional<DesktopResult> install(const char* targetPath = R"(C:\APPS\)") {
    // Each installation starts from a fresh platform and a transcript of its own, but the object
    // store lives on under root_, so a second call acts as a reinstallation. manifest() must have
    // been called first, as the dialog procedure dereferences the pointer.
    platform::platform_reset_for_tests();
    transcript_close();
    const HAB hab = WinInitialize(0);
    register_dialog_template(DESKTOP_TEMPLATE);
    // The result starts empty, so a dialog that never reaches WM_INITDLG cannot pass off an
    // earlier run's result as its own.
    desktopRun = {manifest_.get(), targetPath, std::nullopt};
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, desktop_dialog_proc, 0, DESKTOP_DIALOG_ID, nullptr);
    WinTerminate(hab);
    // Closed before the tests parse the file.
    transcript_close();
    return desktopRun.result;
  }

  // Reads the store afresh at each call. If it cannot be loaded, the test is marked as failed and
  // the list is empty.
  std::vector<StoredObject> store() const {
    std::vector<StoredObject> objects;
    const auto stored = object_store::load_store();
    EXPECT_TRUE(stored);
    for (const auto& o : stored.value_or(std::vector<object_store::StoredObject>{})) {
      objects.push_back(
          {std::to_string(o.handle), o.className, o.location, o.objectId, o.title, o.setup});
    }
    return objects;
  }

  // The stored objects in `location`, without their handles.
  std::vector<StoredObject> objects_in(const std::string& location) const {
    std::vector<StoredObject> found;
    // Taken by value, since the handle is cleared on the copy.
    for (StoredObject o : store()) {
      if (o.location != location) continue;
      // The store chooses the handles, so no expected value could name them, and operator==
      // compares every field.
      o.handle.clear();
      found.push_back(o);
    }
    return found;
  }

  std::vector<korvi_test::TranscriptFields> transcript() const {
    return korvi_test::parse_transcript_file(root_.path() / "transcript");
  }

  std::vector<std::string> list_lines() const {
    std::vector<std::string> lines;
    for (const auto& fields : transcript()) {
      // A list line has four fields, the last being the text; the size is tested first so that the
      // indexing stays in range.
      if (fields.size() == 4 && fields[0] == "list") lines.push_back(fields[3]);
    }
    return lines;
  }

  // Must come before the three variables below, which take their paths from it. Members are
  // destroyed in reverse order, so the folder outlasts them.
  korvi_test::TempRoot root_;
  korvi_test::ScopedEnv ui_env_{"KORVI_UI", "headless"};
  korvi_test::ScopedEnv script_env_{"KORVI_SCRIPT", (root_.path() / "script").string()};
  korvi_test::ScopedEnv transcript_env_{"KORVI_TRANSCRIPT", (root_.path() / "transcript").string()};
  std::unique_ptr<InstallManifest> manifest_;
};

// The identifier takes only the first eight characters of the title: "Sample tools" gives "Sample
// t". A shorter title is used whole, as "Tools" is in the last test.
const char* FOLDER = "<Sample t_FOLDER>";

// An object in FOLDER with an empty handle, ready to compare with what objects_in answers.
StoredObject object(const char* className, const char* id, const char* title,
                    const std::string& setup) {
  return {"", className, FOLDER, id, title, setup};
}

// Nine entries give eight objects, because U makes none. P, p, an unknown letter and no letter at
// all take the same program form.
TEST_F(DesktopObjects, EveryTypeLetterGivesTheTableTexts) {
  // Of all the entries only this one has a real file. Its shadow is expected to bear the file's
  // name, DATA.DAT, and not the manifest's title "Data".
  root_.write_file(root_.drive('C') / "APPS" / "DATA.DAT", "data");
  manifest("Sample tools", {{"APP.EXE", 'P', "The app"},
                            {"DATA.DAT", 'D', "Data"},
                            {"GUIDE.INF", 'H', "Guide"},
                            {"README.TXT", 'T', "Read me"},
                            {"RUN.CMD", 'V', "Run"},
                            {"NOTE.TXT", 'U', "Note"},
                            {"lower.exe", 'p', "Lower"},
                            {"PLAIN", '\0', "Plain"},
                            {"README.TXT.BAK", 'S', nullptr}});
  ASSERT_EQ(install(), DesktopResult::Ok);

  EXPECT_EQ(objects_in("<WP_DESKTOP>"),
            (std::vector<StoredObject>{{"", "WPFolder", "<WP_DESKTOP>", FOLDER, "Sample tools",
                                        "MINWIN=DESKTOP;OBJECTID=<Sample t_FOLDER>"}}));
  // In manifest order, which the comparison checks too. Only the first dot of a name becomes an
  // underscore: README.TXT.BAK gives README_TXT.BAK. Its null title is stored as an empty one.
  const std::vector<StoredObject> expected = {
      object(
          "WPProgram", "<APP_EXE_SHORTCUT>", "The app",
          R"(PROGTYPE=PM;EXENAME=C:\APPS\APP.EXE;STARTUPDIR=C:\APPS\;OBJECTID=<APP_EXE_SHORTCUT>;)"),
      object("WPShadow", "<DATA_DAT_SHORTCUT>", "DATA.DAT",
             R"(SHADOWID=C:\APPS\DATA.DAT;OBJECTID=<DATA_DAT_SHORTCUT>;)"),
      object(
          "WPProgram", "<GUIDE_INF_SHORTCUT>", "Guide",
          R"(PROGTYPE=PM;EXENAME=view.exe;PARAMETERS=C:\APPS\GUIDE.INF;OBJECTID=<GUIDE_INF_SHORTCUT>;)"),
      object(
          "WPProgram", "<README_TXT_SHORTCUT>", "Read me",
          R"(PROGTYPE=PM;EXENAME=e.exe;PARAMETERS=C:\APPS\README.TXT;OBJECTID=<README_TXT_SHORTCUT>;)"),
      object(
          "WPProgram", "<RUN_CMD_SHORTCUT>", "Run",
          R"(PROGTYPE=WINDOWABLEVIO;EXENAME=cmd.exe;PARAMETERS=/K C:\APPS\RUN.CMD;OBJECTID=<RUN_CMD_SHORTCUT>;)"),
      object(
          "WPProgram", "<lower_exe_SHORTCUT>", "Lower",
          R"(PROGTYPE=PM;EXENAME=C:\APPS\lower.exe;STARTUPDIR=C:\APPS\;OBJECTID=<lower_exe_SHORTCUT>;)"),
      object("WPProgram", "<PLAIN_SHORTCUT>", "Plain",
             R"(PROGTYPE=PM;EXENAME=C:\APPS\PLAIN;STARTUPDIR=C:\APPS\;OBJECTID=<PLAIN_SHORTCUT>;)"),
      object(
          "WPProgram", "<README_TXT.BAK_SHORTCUT>", "",
          R"(PROGTYPE=PM;EXENAME=C:\APPS\README.TXT.BAK;STARTUPDIR=C:\APPS\;OBJECTID=<README_TXT.BAK_SHORTCUT>;)"),
  };
  EXPECT_EQ(objects_in(FOLDER), expected);
  EXPECT_TRUE(list_lines().empty());
  // U makes its look-up all the same.
  bool noteLookedUp = false;
  for (const auto& fields : transcript()) {
    noteLookedUp |=
        fields.size() >= 2 && fields[0] == "query" && fields[1] == "<NOTE_TXT_SHORTCUT>";
  }
  EXPECT_TRUE(noteLookedUp);
}

TEST_F(DesktopObjects, LongNamesAndPathsReachTheStoreWhole) {
  const std::string name = std::string(40, 'N') + ".EXE";
  const std::string directory = "C:\\" + std::string(200, 'd') + "\\" + std::string(40, 'e') + "\\";
  // The null title leaves nothing before _FOLDER in the identifier, and the folder's own title is
  // empty.
  manifest(nullptr, {{name.c_str(), 'P', "Long"}});
  ASSERT_EQ(install(directory.c_str()), DesktopResult::Ok);
  KORVI_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")  // GCC bug 105329: "x" + std::string at -O3
  const std::string id = "<" + std::string(40, 'N') + "_EXE_SHORTCUT>";
  KORVI_GCC_FALSE_POSITIVE_END
  const std::string setup = "PROGTYPE=PM;EXENAME=" + directory + name + ";STARTUPDIR=" + directory +
                            ";OBJECTID=" + id + ";";
  // The text comes to 632 characters, as the 245-character directory stands in it twice. The
  // assertion keeps the case a long one if the names are ever changed.
  ASSERT_GT(setup.size(), 399U);
  EXPECT_EQ(objects_in("<WP_DESKTOP>"),
            (std::vector<StoredObject>{{"", "WPFolder", "<WP_DESKTOP>", "<_FOLDER>", "",
                                        "MINWIN=DESKTOP;OBJECTID=<_FOLDER>"}}));
  EXPECT_EQ(objects_in("<_FOLDER>"),
            (std::vector<StoredObject>{{"", "WPProgram", "<_FOLDER>", id, "Long", setup}}));
}

// The letter before the final T marks the variant: SHORTCUT is followed by SHORTCAT and then
// SHORTCBT. Each run takes the first identifier that is still free.
TEST_F(DesktopObjects, ReinstallsAddTheAAndBVariantsAndUpdateTheFolder) {
  manifest("Sample tools", {{"APP.EXE", 'P', "The app"}, {"GUIDE.INF", 'H', "Guide"}});
  for (int run = 0; run < 3; ++run) ASSERT_EQ(install(), DesktopResult::Ok);

  const auto folders = objects_in("<WP_DESKTOP>");
  // Three runs leave one folder: it is updated in place, while the program objects multiply.
  ASSERT_EQ(folders.size(), 1U);
  std::vector<std::string> ids;
  for (const auto& o : objects_in(FOLDER)) ids.push_back(o.objectId);
  EXPECT_EQ(ids, (std::vector<std::string>{"<APP_EXE_SHORTCUT>", "<GUIDE_INF_SHORTCUT>",
                                           "<APP_EXE_SHORTCAT>", "<GUIDE_INF_SHORTCAT>",
                                           "<APP_EXE_SHORTCBT>", "<GUIDE_INF_SHORTCBT>"}));
  EXPECT_EQ(manifest_->foundObject, NULLHANDLE);  // the last look-up found the B variant free
}

TEST_F(DesktopObjects, TwentyFiveTakenIdentifiersLeadToTheUncheckedYVariant) {
  manifest("Sample tools", {{"APP.EXE", 'P', "The app"}});
  ASSERT_EQ(install(), DesktopResult::Ok);  // the folder and <APP_EXE_SHORTCUT>
  {
    // install() has ended its own anchor block, so the objects made directly here need another.
    const HAB hab = WinInitialize(0);
    // A to X are 24 letters; with the identifier as first formed, they make the 25 that the step
    // looks up. Creating the U one only updates the object the first installation made.
    for (char letter = 'A'; letter <= 'X'; ++letter) {
      const std::string id = std::string("<APP_EXE_SHORTC") + letter + "T>";
      ASSERT_NE(WinCreateObject("WPProgram", "taken", ("OBJECTID=" + id + ";").c_str(), FOLDER,
                                CO_UPDATEIFEXISTS),
                NULLHANDLE);
    }
    WinTerminate(hab);
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(install(), DesktopResult::Ok);
    int lookUps = 0;
    for (const auto& fields : transcript()) lookUps += fields[0] == "query" ? 1 : 0;
    // One look-up for the identifier as formed and one for each letter from A to X. The Y variant
    // is used without a look-up.
    EXPECT_EQ(lookUps, 25);
    // Still set from the last look-up, that of the X variant, which was taken.
    EXPECT_NE(manifest_->foundObject, NULLHANDLE);
    int yObjects = 0;
    for (const auto& o : objects_in(FOLDER)) yObjects += o.objectId == "<APP_EXE_SHORTCYT>" ? 1 : 0;
    EXPECT_EQ(yObjects, 1);  // created by the first run, updated by the second
    // The U variant is the identifier as formed, so 24 objects bear the 25.
    EXPECT_EQ(objects_in(FOLDER).size(), 25U);
  }
}

// After the failure's line, one line for each file whose object is missing
// (the failed one and those left out; a U file never has one).
TEST_F(DesktopObjects, FailuresAddTheirLineAndStopTheRemainingEntries) {
  manifest("Sample tools", {{"APP.EXE", 'P', "The app"},
                            {"GUIDE.INF", 'H', "Guide"},
                            {"DATA.BIN", 'U', "Data"},
                            {"RUN.CMD", 'V', "Run"}});
  const std::string missing = "Not installed: the desktop object of C:\\APPS\\";
  {
    // Creation 1 is the folder, so no object can follow and each entry that should have one is
    // listed. The block's end removes the setting before the next part.
    korvi_test::ScopedEnv fail("KORVI_FAIL", "create-object:1");
    EXPECT_EQ(install(), DesktopResult::FolderFailed);
    EXPECT_EQ(list_lines(), (std::vector<std::string>{
                                "Error creating application folder on your desktop",
                                missing + "APP.EXE", missing + "GUIDE.INF", missing + "RUN.CMD"}));
    EXPECT_TRUE(objects_in(FOLDER).empty());
    EXPECT_TRUE(objects_in("<WP_DESKTOP>").empty());
  }
  {
    // Creations are counted from the start of each installation: 1 is the folder, 2 is APP.EXE and
    // 3 is GUIDE.INF, which fails. RUN.CMD is then not tried.
    korvi_test::ScopedEnv fail("KORVI_FAIL", "create-object:3");
    EXPECT_EQ(install(), DesktopResult::ObjectFailed);
    EXPECT_EQ(list_lines(),
              (std::vector<std::string>{"Error creating application incon in application folder",
                                        missing + "GUIDE.INF", missing + "RUN.CMD"}));
    // The object made before the failure stays in place; nothing is rolled back.
    std::vector<std::string> ids;
    for (const auto& o : objects_in(FOLDER)) ids.push_back(o.objectId);
    EXPECT_EQ(ids, std::vector<std::string>{"<APP_EXE_SHORTCUT>"});
    // Holds the outcome of the last creation, the one that failed, and not the handle of APP.EXE's
    // object.
    EXPECT_EQ(manifest_->createdObject, NULLHANDLE);
  }
}

// An empty manifest is no error: the folder is made, and the unset lastEntry must not lead the
// step to treat entry 0 as a file.
TEST_F(DesktopObjects, AManifestWithoutEntriesMakesTheFolderOnly) {
  manifest("Tools", {});
  EXPECT_EQ(install(), DesktopResult::Ok);
  EXPECT_EQ(objects_in("<WP_DESKTOP>").size(), 1U);
  EXPECT_TRUE(objects_in("<Tools_FOLDER>").empty());
}

}  // namespace
}  // namespace korvi

// The path step in-process: a small dialog with the wizard's field 117,
// Browse 118, prompt line 104 and message list 101 runs the step on its Next
// button, driven by a headless script; the transcript shows what the user saw.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/process_records.h"
#include "core/shared_state.h"
#include "extract/target_path.h"
#include "platform/api/pmwin.h"
#include "platform/entry/test_reset.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "ui/res/resources.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The expected lines in list() and EXISTING_CONTROLS spell this id out as 4300, so a new value has
// to be changed there as well; seen() builds its filter from the constant.
constexpr USHORT STEP_DIALOG_ID = 4300;
constexpr USHORT NEXT_ID = 1;

constexpr DialogItem STEP_ITEMS[] = {
    {ControlClass::Frame, STEP_DIALOG_ID, "step", 20, 41, 224, 156, WS_VISIBLE},
    {ControlClass::Static, 104, "", 10, 60, 200, 8, WS_VISIBLE | SS_TEXT},
    {ControlClass::EntryField, 117, "", 10, 40, 150, 8, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::PushButton, 118, "~Browse", 170, 40, 40, 12, WS_VISIBLE | WS_TABSTOP},
    {ControlClass::ListBox, 101, nullptr, 10, 80, 200, 60, WS_VISIBLE | LS_HORZSCROLL},
    {ControlClass::PushButton, NEXT_ID, "Next>>", 10, 5, 40, 12, WS_VISIBLE | WS_TABSTOP},
};
constexpr DialogTemplate STEP_TEMPLATE{STEP_DIALOG_ID, STEP_ITEMS};

// Has to hold the longest text a test types, 3 + 251 + 1 = 255 characters. With a smaller limit
// the field itself would cut the text, and the step's own length check would not be reached.
constexpr LONG FIELD_LIMIT = 256;

// Carries the result from the dialog procedure, a plain function without access to the fixture,
// back to run_step. fresh_machine empties it, so an empty value after the first run on a machine
// means that Next never ran the step. run_step does not clear it between two runs on one machine.
std::optional<PathOutcome> stepOutcome;

// Stands in for the wizard's own dialog procedure: it prepares what the step needs when the dialog
// opens, runs the step on Next and leaves every other message to the default procedure.
MRESULT step_dialog_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    // Set before any button can be pressed, so the global is valid when the step runs; TearDown
    // sets it back to NULLHANDLE.
    wizardDialog = hwnd;
    WinSendDlgItemMsg(hwnd, 117, EM_SETTEXTLIMIT, MPFROMLONG(FIELD_LIMIT), MPVOID);
    return MRFROMLONG(0);
  }
  // The low word of mp1 is the id of the control that sent the command. Browse has no case here
  // and falls through to the default procedure.
  if (msg == WM_COMMAND && SHORT1FROMMP(mp1) == NEXT_ID) {
    // Runs before the dismissal, while the dialog and its controls still exist for the step to
    // read and change.
    stepOutcome = run_path_step(hwnd);
    WinDismissDlg(hwnd, 0);
    return MRFROMLONG(0);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Turns outcomes into text so that a failed comparison prints names instead of raw enum bytes. An
// empty optional becomes "none", which differs from each named outcome.
const char* outcome_name(std::optional<PathOutcome> outcome) {
  if (!outcome) return "none";
  switch (*outcome) {
    case PathOutcome::ExistingDirectory: return "ExistingDirectory";
    case PathOutcome::Created: return "Created";
    case PathOutcome::Declined: return "Declined";
    case PathOutcome::NotCreated: return "NotCreated";
    case PathOutcome::RegularFile: return "RegularFile";
    case PathOutcome::Refused: return "Refused";
    case PathOutcome::Unanswered: return "Unanswered";
  }
  // Reached for a value without a case above. The tests compare these names, so a new enumerator
  // needs its own case to be told apart from another one.
  return "?";
}

class PathStep : public ::testing::Test {
 protected:
  void SetUp() override { fresh_machine(); }

  // Runs after each test and also at the start of fresh_machine, so it has to cope with a machine
  // that was never used. It clears the globals that point into this fixture before state_ goes
  // away.
  void TearDown() override {
    platform::platform_reset_for_tests();
    transcript_close();
    sharedState = nullptr;
    wizardDialog = NULLHANDLE;
  }

  // A new machine with C:\APPS\TOOL, the share \\SERVER\SHARE and the
  // file C:\README.TXT, and a cleared targetPath.
  void fresh_machine() {
    // Closes the transcript and resets the platform first, while the old root still exists. The
    // two variables go next, and only then the root whose files they name.
    TearDown();
    script_env_.reset();
    transcript_env_.reset();
    root_.reset();
    root_.emplace();
    script_env_.emplace("KORVI_SCRIPT", (root_->path() / "script").string());
    transcript_env_.emplace("KORVI_TRANSCRIPT", (root_->path() / "transcript").string());
    std::filesystem::create_directories(drive_c() / "APPS" / "TOOL");
    root_->share("SERVER", "SHARE");
    root_->write_file(drive_c() / "README.TXT", "text");
    // Zeroes what an earlier case left, targetPath included, before the global points at it again.
    state_ = SharedState{};
    sharedState = &state_;
    stepOutcome.reset();
  }

  fs::path drive_c() const { return root_->drive('C'); }
  fs::path share() const { return root_->share("SERVER", "SHARE"); }

  // Types `text` into the field (unless null), presses Next and gives the
  // box the answer (unless empty); answers the step's outcome.
  std::optional<PathOutcome> run_step(const char* text, const std::string& answer = "") {
    // Opening the file truncates it, so a second run on the same machine plays its own script and
    // not the first one's. With the text C:\A and the answer Yes the script reads "type 117 C:\A",
    // "press Next>>", "press Yes".
    std::ofstream script(root_->path() / "script");
    if (text != nullptr) script << "type 117 " << text << "\n";
    script << "press Next>>\n";
    if (!answer.empty()) script << "press " << answer << "\n";
    // Flushes the script to disk before the platform starts and reads it.
    script.close();
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    // The templates must be registered before WinDlgBox, which finds the dialog by its id alone.
    register_dialog_template(STEP_TEMPLATE);
    register_installer_resources();
    // Returns once step_dialog_proc has dismissed the dialog, so stepOutcome is filled in by then.
    WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, step_dialog_proc, 0, STEP_DIALOG_ID, nullptr);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    // Closed here so that seen() finds every line on disk.
    transcript_close();
    return stepOutcome;
  }

  // The transcript's lines that the step makes: beeps, list lines, the
  // shown/hidden field and button, the prompt line, and the box.
  Lines seen() const {
    Lines lines;
    std::ifstream in(root_->path() / "transcript");
    // The tab behind the number keeps 4300 from also matching a longer id that begins with the
    // same digits.
    const std::string step = std::to_string(STEP_DIALOG_ID) + "\t";
    for (std::string line; std::getline(in, line);) {
      // The kept lines stay in file order, so the tests check the sequence of beeps, texts and
      // boxes as well as their contents. Text lines of the dialog's controls other than 104 are
      // dropped.
      const bool keep =
          line.starts_with("beep\t") || line.starts_with("list\t") ||
          line.starts_with("show\t" + step) || line.starts_with("text\t" + step + "104\t") ||
          line.starts_with("text\t5003\t5004\t") || line.starts_with("dialog-open\t5003") ||
          line.starts_with("dialog-close\t5003");
      if (keep) lines.push_back(line);
    }
    return lines;
  }

  // Declared first, so it is in force before SetUp builds a machine and is undone after the other
  // members are gone.
  korvi_test::ScopedEnv ui_env_{"KORVI_UI", "headless"};
  // Optional, like the two variables below, so that fresh_machine can replace it in the middle of
  // a test.
  std::optional<korvi_test::TempRoot> root_;
  std::optional<korvi_test::ScopedEnv> script_env_;
  std::optional<korvi_test::ScopedEnv> transcript_env_;
  SharedState state_;
};

// Passes the text through the same escaping as the transcript, so the expected line can be written
// as the user would see it.
std::string list(const std::string& text) { return "list\t4300\t101\t" + transcript_escape(text); }
// The question holds real line breaks; escaping turns them into one transcript line that seen()
// can match whole.
std::string question(const std::string& path) {
  return "text\t5003\t5004\t" +
         transcript_escape("Path \n[" + path + "] \ndoesn't exist ! Create it ?");
}
const std::string BOX_OPEN = "dialog-open\t5003";
const std::string BOX_YES = "dialog-close\t5003\t1";
const std::string BOX_NO = "dialog-close\t5003\t0";
const Lines ERROR_BEEP = {"beep\t1000\t100", "beep\t300\t300"};
// Expected just where the directory already exists: the field and Browse are hidden and the prompt
// line announces the next step. A directory created after Yes does not bring these lines.
const Lines EXISTING_CONTROLS = {"show\t4300\t117\t0", "show\t4300\t118\t0",
                                 "text\t4300\t104\tThe next step will install the software"};

// The blank behind the closing bracket is part of the text.
Lines installed_in(const std::string& path) {
  return {list("The program will be installed in [" + path + "] ")};
}
Lines unable(const std::string& path) {
  return {list("Unable to create path [" + path + "]"), list("be sure this not the name of a file"),
          list("retry or cancel")};
}
Lines join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One typed text with everything it must lead to. targetPath is the text left in the shared state,
// which in this table ends in a backslash whatever the outcome.
struct StepCase {
  const char* what;
  const char* typed;  // null: the field is left empty
  std::string answer;
  PathOutcome outcome;
  std::string targetPath;
  Lines lines;
};

TEST_F(PathStep, OutcomesLinesAndControlsInOrder) {
  // The backslash is added only when missing: "C:" becomes "C:\", an empty field becomes "\", and
  // "C:\APPS\" stays as typed.
  const StepCase cases[] = {
      {"existing directory", R"(C:\APPS\TOOL)", "", PathOutcome::ExistingDirectory,
       R"(C:\APPS\TOOL\)", join({EXISTING_CONTROLS, installed_in(R"(C:\APPS\TOOL\)")})},
      {"already ends in a backslash", R"(C:\APPS\)", "", PathOutcome::ExistingDirectory,
       R"(C:\APPS\)", join({EXISTING_CONTROLS, installed_in(R"(C:\APPS\)")})},
      {"drive root", "C:", "", PathOutcome::ExistingDirectory, R"(C:\)",
       join({EXISTING_CONTROLS, installed_in(R"(C:\)")})},
      {"empty field", nullptr, "", PathOutcome::ExistingDirectory, R"(\)",
       join({EXISTING_CONTROLS, installed_in(R"(\)")})},
      {"missing nested, Yes", R"(C:\A\B\C)", "Yes", PathOutcome::Created, R"(C:\A\B\C\)",
       join({{BOX_OPEN, question(R"(C:\A\B\C\)"), BOX_YES}, installed_in(R"(C:\A\B\C\)")})},
      {"missing, No",
       R"(C:\A\B\C)",
       "No",
       PathOutcome::Declined,
       R"(C:\A\B\C\)",
       {BOX_OPEN, question(R"(C:\A\B\C\)"), BOX_NO}},
      {"network", R"(\\SERVER\SHARE\NEW\DIR)", "Yes", PathOutcome::Created,
       R"(\\SERVER\SHARE\NEW\DIR\)",
       join({{BOX_OPEN, question(R"(\\SERVER\SHARE\NEW\DIR\)"), BOX_YES},
             installed_in(R"(\\SERVER\SHARE\NEW\DIR\)")})},
      {"relative", "NEWAPPS", "Yes", PathOutcome::NotCreated, R"(NEWAPPS\)",
       join({{BOX_OPEN, question(R"(NEWAPPS\)"), BOX_YES}, ERROR_BEEP, unable(R"(NEWAPPS\)")})},
      {"single backslash", R"(\NEWAPPS)", "Yes", PathOutcome::NotCreated, R"(\NEWAPPS\)",
       join({{BOX_OPEN, question(R"(\NEWAPPS\)"), BOX_YES}, ERROR_BEEP, unable(R"(\NEWAPPS\)")})},
      {"drive without backslash", "C:NEWAPPS", "Yes", PathOutcome::NotCreated, R"(C:NEWAPPS\)",
       join({{BOX_OPEN, question(R"(C:NEWAPPS\)"), BOX_YES}, ERROR_BEEP, unable(R"(C:NEWAPPS\)")})},
      // The stand-in's drives take no leading blanks; the texts keep them all the same.
      {"leading blanks", R"(  C:\LEAD)", "Yes", PathOutcome::NotCreated, R"(  C:\LEAD\)",
       join({{BOX_OPEN, question(R"(  C:\LEAD\)"), BOX_YES}, ERROR_BEEP, unable(R"(  C:\LEAD\)")})},
      {"names a file", R"(C:\README.TXT)", "Yes", PathOutcome::NotCreated, R"(C:\README.TXT\)",
       join({{BOX_OPEN, question(R"(C:\README.TXT\)"), BOX_YES},
             ERROR_BEEP,
             unable(R"(C:\README.TXT\)")})},
      // A ';' would add settings to every object's setup string: never made
      // nor taken, even where a directory of that name stands; nobody is asked.
      {"a ';', missing", R"(C:\A;EXENAME=\EVIL.EXE;B)", "", PathOutcome::NotCreated,
       R"(C:\A;EXENAME=\EVIL.EXE;B\)", join({ERROR_BEEP, unable(R"(C:\A;EXENAME=\EVIL.EXE;B\)")})},
      {"a ';', existing", R"(C:\SEMI;COLON)", "", PathOutcome::NotCreated, R"(C:\SEMI;COLON\)",
       join({ERROR_BEEP, unable(R"(C:\SEMI;COLON\)")})},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs its own machine: the Yes case creates C:\A\B\C, and the No case after it
    // must find the same path missing to be asked at all.
    fresh_machine();
    // Made for every case but typed only in the last one, which shows that an existing directory
    // with a ';' in its name is refused too.
    fs::create_directories(drive_c() / "SEMI;COLON");
    EXPECT_STREQ(outcome_name(run_step(c.typed, c.answer)), outcome_name(c.outcome));
    EXPECT_STREQ(state_.targetPath, c.targetPath.c_str());
    EXPECT_EQ(seen(), c.lines);
  }
}

TEST_F(PathStep, ARegularFileIsRefusedAndKeepsTheProbeText) {
  // TOOL is a real directory, accepted as such in the table above; it is this setting that makes
  // the step take it for a file.
  korvi_test::ScopedEnv fileAtProbe("KORVI_FAIL", "stat-file:1");
  EXPECT_STREQ(outcome_name(run_step(R"(C:\APPS\TOOL)")), "RegularFile");
  // The step stops with its probe text still in place, so the path ends in "\." and not in the
  // plain backslash of the other outcomes.
  EXPECT_STREQ(state_.targetPath, R"(C:\APPS\TOOL\.)");
  EXPECT_EQ(seen(),
            join({ERROR_BEEP,
                  {list("You selected a filename instead of a path"), list("Please retry")}}));
}

TEST_F(PathStep, YesCreatesEveryMissingDirectory) {
  run_step(R"(C:\A\B\C)", "Yes");
  EXPECT_TRUE(fs::is_directory(drive_c() / "A" / "B" / "C"));

  run_step(R"(\\SERVER\SHARE\NEW\DIR)", "Yes");
  EXPECT_TRUE(fs::is_directory(share() / "NEW" / "DIR"));
}

TEST_F(PathStep, NoAndFailedCreationsCreateNothing) {
  run_step(R"(C:\A\B\C)", "No");
  EXPECT_FALSE(fs::exists(drive_c() / "A"));
  // None of the first three names a full path from a drive's root, and a careless resolution would
  // put them at C:\NEWAPPS. The fourth has a full path but a ';' in it. All share one machine, so
  // a directory made by an earlier text would fail the later checks too.
  for (const char* typed : {"NEWAPPS", R"(\NEWAPPS)", "C:NEWAPPS", R"(C:\NEWAPPS;X)"}) {
    SCOPED_TRACE(typed);
    run_step(typed, "Yes");
    EXPECT_FALSE(fs::exists(drive_c() / "NEWAPPS"));
    EXPECT_FALSE(fs::exists(drive_c() / "NEWAPPS;X"));
  }
}

TEST_F(PathStep, ATextWithoutRoomForTheProbeIsRefusedAndKept) {
  const std::string refused =
      list("The path is too long, please enter a shorter path (at most 253 characters)");
  // The probe adds "\." to the typed text, or "." if it already ends in a backslash, and may be
  // 255 characters long: 253 + 2 and 254 + 1 fit, 254 + 2 and 255 + 1 do not.
  const struct {
    std::string typed;
    bool refusedText;
  } cases[] = {
      {"C:\\" + std::string(250, 'a'), false},         // 253 characters: room for "\\."
      {"C:\\" + std::string(251, 'a'), true},          // 254
      {"C:\\" + std::string(250, 'a') + "\\", false},  // 254 with its backslash: room for "."
      {"C:\\" + std::string(251, 'a') + "\\", true},   // 255
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.size());
    fresh_machine();
    // The accepted paths do not exist, so the step goes on to its question and No gives Declined,
    // which proves that the length check let the text through.
    const auto outcome = run_step(c.typed.c_str(), "No");
    if (c.refusedText) {
      EXPECT_STREQ(outcome_name(outcome), "Refused");
      // A refused text is kept exactly as typed, with no backslash added.
      EXPECT_EQ(std::string(state_.targetPath), c.typed);
      // The message is the only line: no beep sounds and no box opens.
      EXPECT_EQ(seen(), Lines{refused});
    } else {
      EXPECT_STREQ(outcome_name(outcome), "Declined");
      // The longest accepted text must still leave the buffer's last byte as the terminator.
      EXPECT_EQ(state_.targetPath[TARGET_PATH_SIZE - 1], '\0');
    }
  }
}

}  // namespace
}  // namespace korvi

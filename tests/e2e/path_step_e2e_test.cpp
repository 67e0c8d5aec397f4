// The path step through the real installer: a packed installer runs headless
// up to the target-directory step, the user types a path and presses Next
// (answering the box where it asks), then Help names the state reached and
// Cancel, Yes ends the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/installer_session.h"
#include "support/temp_root.h"
#include "support/tool_product.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const Lines TO_TARGET_STEP_LINES = {"Licence\r", "The licence agreement was accepted",
                                    "The next step will ask for a path to install to."};
const std::string DEFAULT_PATH = R"(C:\APPS\TOOL)";
const Lines HELP_INSTALLATION = {"The installation will be done"};
// The same text in LicenceAccepted and TargetDirectory.
const Lines HELP_TARGET = {"Enter a path for the application files",
                           "If the path does'nt exist, it will be", "created for you."};
const Lines ERROR_BEEP = {"1000 100", "300 300"};

Lines installed_in(const std::string& path) {
  return {"The program will be installed in [" + path + "] "};
}
Lines unable(const std::string& path) {
  return {"Unable to create path [" + path + "]", "be sure this not the name of a file",
          "retry or cancel"};
}
std::string question(const std::string& path) {
  return "Path \n[" + path + "] \ndoesn't exist ! Create it ?";
}

enum class Reached { Installation, TargetDirectory, LicenceAccepted };

struct E2eCase {
  const char* what;
  std::string typed;
  const char* answer;  // the box's button, or null when no box is expected
  Lines stepLines;     // the lines the step adds
  bool beeps;
  Reached reached;
  bool fieldHidden;
  const char* fail = "";
};

class PathStepEndToEnd : public ::testing::Test {
 protected:
  fs::path pack() { return pack_installer(root_, one_file_tool("Licence\r\n")); }

  TempRoot root_;
};

std::string script_for(const E2eCase& c) {
  std::string script = "press Next>>\npress Next>>\ntype 117 " + c.typed + "\npress Next>>\n";
  if (c.answer != nullptr) script += std::string("press ") + c.answer + "\n";
  // Help names the state; after a regular file the next Next refills the field.
  script += "press Help\n";
  if (c.reached == Reached::LicenceAccepted) script += "press Next>>\n";
  return script + "press Cancel\npress Yes\n";
}

Lines beeps_of(const InstallerRun& run) {
  Lines beeps;
  for (const auto& fields : run.lines_of("beep"))
    beeps.push_back(fields.at(1) + " " + fields.at(2));
  return beeps;
}

TEST_F(PathStepEndToEnd, EveryOutcomeAsTheUserSeesIt) {
  const std::string tooLong = "C:\\" + std::string(251, 'a');
  const E2eCase cases[] = {
      {"existing directory", DEFAULT_PATH, nullptr, installed_in(R"(C:\APPS\TOOL\)"), false,
       Reached::Installation, true},
      {"ends in a backslash", R"(C:\APPS\)", nullptr, installed_in(R"(C:\APPS\)"), false,
       Reached::Installation, true},
      {"empty field", "", nullptr, installed_in(R"(\)"), false, Reached::Installation, true},
      {"missing nested, Yes", R"(C:\A\B\C)", "Yes", installed_in(R"(C:\A\B\C\)"), false,
       Reached::Installation, false},
      {"missing, No", R"(C:\A\B\C)", "No", {}, false, Reached::TargetDirectory, false},
      {"network, Yes", R"(\\SERVER\SHARE\NEW\DIR)", "Yes",
       installed_in(R"(\\SERVER\SHARE\NEW\DIR\)"), false, Reached::Installation, false},
      {"relative", "NEWAPPS", "Yes", unable(R"(NEWAPPS\)"), true, Reached::TargetDirectory, false},
      {"single backslash", R"(\NEWAPPS)", "Yes", unable(R"(\NEWAPPS\)"), true,
       Reached::TargetDirectory, false},
      {"drive without backslash", "C:NEWAPPS", "Yes", unable(R"(C:NEWAPPS\)"), true,
       Reached::TargetDirectory, false},
      {"leading blanks", R"(  C:\LEAD)", "Yes", unable(R"(  C:\LEAD\)"), true,
       Reached::TargetDirectory, false},
      {"regular file",
       DEFAULT_PATH,
       nullptr,
       {"You selected a filename instead of a path", "Please retry"},
       true,
       Reached::LicenceAccepted,
       false,
       "stat-file:1"},
      {"too long",
       tooLong,
       nullptr,
       {"The path is too long, please enter a shorter path (at most 253 characters)"},
       false,
       Reached::TargetDirectory,
       false},
  };
  for (const E2eCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    fs::create_directories(root.drive('C') / "APPS" / "TOOL");
    root.share("SERVER", "SHARE");
    const InstallerRun run = run_installer_file(root, pack(), {script_for(c), c.fail});
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    const Lines help = c.reached == Reached::Installation ? HELP_INSTALLATION : HELP_TARGET;
    Lines expected = TO_TARGET_STEP_LINES;
    expected.insert(expected.end(), c.stepLines.begin(), c.stepLines.end());
    expected.insert(expected.end(), help.begin(), help.end());
    EXPECT_EQ(run.list_lines(), expected);
    EXPECT_EQ(beeps_of(run), c.beeps ? ERROR_BEEP : Lines{});

    // The question, as the box showed it, and the quit question after it.
    Lines asked = run.texts_of(5003, 5004);
    const Lines expectedAsked =
        c.answer != nullptr ? Lines{question(c.typed + "\\"),
                                    "Are you sure you want to quit the installation program ?"}
                            : Lines{"Are you sure you want to quit the installation program ?"};
    EXPECT_EQ(asked, expectedAsked);

    // `progress` 50 only once the path is accepted.
    const long reachedBar = wizard_bar_end(c.reached == Reached::Installation ? 50 : 30);
    ASSERT_FALSE(run.bar_ends().empty());
    EXPECT_EQ(run.bar_ends().back(), reachedBar);

    const Lines fieldShown = [&] {
      Lines shown;
      for (const auto& fields : run.lines_of("show")) {
        if (fields.at(1) == "100" && fields.at(2) == "117") shown.push_back(fields.at(3));
      }
      return shown;
    }();
    ASSERT_FALSE(fieldShown.empty());
    EXPECT_EQ(fieldShown.back(), c.fieldHidden ? "0" : "1");

    if (c.reached == Reached::LicenceAccepted) {
      // The next Next put the default path back into the field and validated nothing.
      EXPECT_EQ(run.texts_of(100, 117).back(), DEFAULT_PATH);
    }
  }
}

TEST_F(PathStepEndToEnd, YesCreatesTheWholeChainOnTheDrive) {
  const E2eCase nested{"nested", R"(C:\A\B\C)", "Yes", {}, false, Reached::Installation, false};
  const InstallerRun run = run_installer_file(root_, pack(), {script_for(nested), ""});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(fs::is_directory(root_.drive('C') / "A" / "B" / "C"));

  const fs::path share = root_.share("SERVER", "SHARE");
  const E2eCase network{"network", R"(\\SERVER\SHARE\NEW\DIR)", "Yes", {},
                        false,     Reached::Installation,       false};
  run_installer_file(root_, pack(), {script_for(network), ""});
  EXPECT_TRUE(fs::is_directory(share / "NEW" / "DIR"));
}

// A question that ends without an answer (the script used up, or an action
// the box cannot do) is no consent: the run ends there with the error
// result, and nothing that a Yes would have done happens.
TEST_F(PathStepEndToEnd, AnUnansweredQuestionEndsTheRunThere) {
  const std::string toCreateQuestion =
      "press Next>>\npress Next>>\ntype 117 C:\\NEW\\DIR\npress Next>>\n";
  const std::string toInstallation = "press Next>>\npress Next>>\npress Next>>\n";
  struct Case {
    const char* what;
    std::string script;
    const char* error;  // what the line on standard error says
  };
  const Case cases[] = {
      {"create question, script used up", toCreateQuestion,
       "script used up (after line 4) while dialog 5003"},
      {"create question, impossible action", toCreateQuestion + "press Maybe\npress Next>>\n",
       "script line 5 (press Maybe)"},
      {"quit question, script used up", toInstallation + "press Cancel\n",
       "script used up (after line 4) while dialog 5003"},
      {"quit question, impossible action",
       toInstallation + "press Cancel\npress Maybe\npress Next>>\n", "script line 5 (press Maybe)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    fs::create_directories(root.drive('C') / "APPS" / "TOOL");
    const InstallerRun run = run_installer_file(root, pack(), {c.script, ""});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    EXPECT_EQ(run.texts_of(5003, 5004).size(), 1u);  // the one question, never a second
    EXPECT_FALSE(fs::exists(root.drive('C') / "NEW"));
    EXPECT_FALSE(fs::exists(root.drive('C') / "APPS" / "TOOL" / "TOOL.EXE"));
    EXPECT_TRUE(run.lines_of("object").empty());
    ASSERT_FALSE(run.lines_of("dialog-close").empty());
    EXPECT_EQ(run.lines_of("dialog-close").back(),
              (TranscriptFields{"dialog-close", "100", "65535"}));
  }
}

}  // namespace
}  // namespace korvi_test

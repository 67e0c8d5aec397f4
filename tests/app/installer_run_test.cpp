// Start-up in-process: the early ends before the wizard, and the locating
// rule reaching the wizard with the same file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/installer_run.h"
#include "korvpack/installer_writer.h"
#include "platform/entry/test_reset.h"
#include "platform/files/path_view.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"
#include "support/installer_session.h"
#include "support/temp_root.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

class InstallerStart : public ::testing::Test {
 protected:
  // Resets the platform and closes the transcript on both sides of the run, so that no state
  // passes between runs and transcript() reads a finished file.
  int run(const char* programName, const std::string& script = "") {
    // A named local, because the environment must last until run_installer has returned.
    const RunEnvironment environment(root_, files_, {.script = script, .fail = {}});
    transcript_close();
    korvi::platform::platform_reset_for_tests();
    const int code = korvi::run_installer(programName);
    korvi::platform::platform_reset_for_tests();
    transcript_close();
    return code;
  }
  std::vector<TranscriptFields> transcript() const {
    return parse_transcript_file(files_.transcript);
  }

  TempRoot root_;
  // Built from root_, so root_ must stay declared above it: members are constructed in declaration
  // order.
  const RunFiles files_{root_};
};

TEST_F(InstallerStart, UnopenableInstallerFileEndsWith5AndOneLineNamingIt) {
  // Put into the platform's form, because the expected line repeats the name just as start-up was
  // given it.
  const std::string missing = path_view::from_host((root_.path() / "gone-setup.exe").string());
  struct Case {
    const char* what;
    const char* name;
    std::string line;
  } cases[] = {
      {"missing file", missing.c_str(),
       "korvinst: cannot read the installer file " + missing + "\n"},
      {"no program name", nullptr,
       "korvinst: no program name was given, so the installer file cannot be found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(c.name), 5);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    EXPECT_TRUE(lines_of(transcript(), "dialog-open").empty()) << "no dialog before the wizard";
  }
}

TEST_F(InstallerStart, NameWithoutExtensionFindsTheExeAndReadsItsPayload) {
  korvpack::PackManifest m;
  m.title = "Tool";
  m.intro = "Intro\r\n";
  m.licence = "Only line\r\n";
  m.defaultDir = "\\TOOL";
  korvpack::BuildOptions options;
  options.stubBytes = "a stub that is never run";
  const fs::path file = root_.path() / "host" / "tool-setup.exe";
  fs::create_directories(file.parent_path());
  ASSERT_FALSE(korvpack::build_installer(m, options, file).problem);
  // Leaves out the .exe that the file on disk bears, so the run succeeds only if start-up adds the
  // extension.
  const std::string name = path_view::from_host((root_.path() / "host" / "tool-setup").string());

  // Cancel and then Yes quit before anything is installed, which gives result 0.
  EXPECT_EQ(run(name.c_str(), "press Cancel\npress Yes\n"), 0);
  bool licenceShown = false;
  for (const TranscriptFields& line : transcript()) {
    // The last field is the list text. It keeps the \r because the licence is split at \n alone.
    if (line.size() == 4 && line[0] == "list" && line[3] == "Only line\r") licenceShown = true;
  }
  EXPECT_TRUE(licenceShown);
}

}  // namespace
}  // namespace korvi_test

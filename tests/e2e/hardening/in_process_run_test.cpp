// The installer run in-process, as the suites and the fuzz targets use it:
// runs that follow one another in one process each start afresh, and show
// what the real program shows for the same file and script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hardening_fixture.h"
#include "support/in_process_run.h"
#include "support/installer_session.h"
#include "support/transcript_reader.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

// Every transcript line but the `exit` that only a process's end writes.
std::vector<std::string> shown(const InstallerRun& run) {
  std::vector<std::string> lines;
  for (const TranscriptFields& line : run.transcript) {
    if (!line.empty() && line[0] != "exit") lines.push_back(joined(line));
  }
  return lines;
}

TEST(InProcessRuns, FollowOneAnotherAndShowWhatTheRealProgramShows) {
  HardeningMachine machine;
  const fs::path installer = pack_installer(machine.root(), small_product());
  ASSERT_FALSE(HasFailure());
  // A fault, so that its counts must start again for every run too.
  const RunSettings settings{install_script(), "create-object:2"};

  const InstallerRun real = run_installer_file(machine.root(), installer, settings);
  ASSERT_EQ(real.exitCode, 2) << real.errors;
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("in-process run " + std::to_string(run));
    machine.clear_installation();
    const InstallerRun inProcess = run_installer_in_process(machine.root(), installer, settings);
    EXPECT_EQ(inProcess.exitCode, real.exitCode);
    EXPECT_EQ(inProcess.errors, real.errors);
    EXPECT_EQ(shown(inProcess), shown(real));
  }
}

}  // namespace
}  // namespace korvi_test

// End-to-end runs of a real installer file (packed by pack_installer): the
// program started as its own process on the headless backend, with a script
// of user actions, a transcript and optional faults, on the emulated machine
// of a TempRoot. RunFiles and RunEnvironment are the files and variables
// that every scripted run shares, in this process or another.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "korvpack/pack_manifest.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "support/transcript_reader.h"

namespace korvi_test {

struct InstallerRun {
  int exitCode = -1;       // the process's exit status; -1 when it did not exit normally
  int signal = 0;          // the signal that ended the process; 0 when it exited
  std::string errors;      // what it wrote on standard error
  long peakMemoryKiB = 0;  // the child's peak resident memory (run_installer_in_child); 0 otherwise
  std::vector<TranscriptFields> transcript;

  // The lines whose first field is `kind`.
  std::vector<TranscriptFields> lines_of(const std::string& kind) const;
  // The texts inserted into list box `item` of dialog `dialog`, in order.
  std::vector<std::string> list_lines(int dialog = 100, int item = 101) const;
  // The texts set on control `item` of dialog `dialog`, in order.
  std::vector<std::string> texts_of(int dialog, int item) const;
  // The right edges of the filled green boxes (the progress bar), in order.
  std::vector<long> bar_ends() const;
};

struct RunSettings {
  std::string script;  // the user's actions, one a line
  std::string fail;    // KORVI_FAIL; empty for none
};

// The host files of a scripted run on a TempRoot's machine.
struct RunFiles {
  // NAME.script, NAME.transcript and NAME.stderr in the machine's folder;
  // runs at the same time on one machine take a name each.
  explicit RunFiles(const TempRoot& root, const std::string& name = "run");

  std::filesystem::path script;
  std::filesystem::path transcript;
  std::filesystem::path errors;  // the run's standard error

  // Fills `run`'s errors and transcript from the files.
  void read_into(InstallerRun& run) const;
};

// While the object lives: the script written, an earlier transcript gone,
// and KORVI_UI (headless), KORVI_SCRIPT, KORVI_TRANSCRIPT and KORVI_FAIL
// (unset when `settings` has none) set for a run with `files`.
class RunEnvironment {
 public:
  RunEnvironment(const TempRoot& root, const RunFiles& files, const RunSettings& settings);

 private:
  ScopedEnv ui_;
  ScopedEnv script_;
  ScopedEnv transcript_;
  ScopedEnv fail_;
};

// The exit code and signal of `run` from a waitpid status.
void set_wait_status(InstallerRun& run, int status);

// Builds `manifest` behind the korvinst program as host file host/`name` of
// `root`'s machine and answers its path; a failed build fails the test.
std::filesystem::path pack_installer(const TempRoot& root, const korvpack::PackManifest& manifest,
                                     const std::string& name = "tool-setup.exe");

// Runs `installer` (a host path) on `root`'s machine and waits for it.
InstallerRun run_installer_file(const TempRoot& root, const std::filesystem::path& installer,
                                const RunSettings& settings);

// Where the progress bar of the wizard (448 by 312 pixels) ends, in
// pixels, at the steps the suites reach: literal values, not the painting
// rule (52, 224 and 439 at 10, 50 and 100 percent are the worked example's;
// 30, 63, 76 and 89 percent give 138, 280, 336 and 391). Any other percent
// is a test failure.
long wizard_bar_end(long percent);

}  // namespace korvi_test

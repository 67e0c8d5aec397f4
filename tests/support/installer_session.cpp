/*
 * Packs installers and runs them as separate processes under a script. run_installer_file names
 * the files, sets the environment, spawns the program, waits, and then loads the standard error
 * and transcript files into an InstallerRun. The environment object must live until the spawn,
 * since the child receives its settings through environ. The InstallerRun queries are thin filters
 * over the parsed transcript.
 */
#include "support/installer_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "korvpack/installer_writer.h"
#include "support/host_file.h"

extern char** environ;

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

// Answers the raw wait status, which set_wait_status decodes; throws when the program cannot be
// started. The child gets an empty standard input, its standard output is discarded, and its
// standard error replaces the contents of errorFile.
int spawn_and_wait(const fs::path& program, const fs::path& errorFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // A named copy, because argv needs writable characters that stay alive through the spawn.
  std::string name = program.string();
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + name);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

}  // namespace

std::vector<TranscriptFields> InstallerRun::lines_of(const std::string& kind) const {
  return korvi_test::lines_of(transcript, kind);
}

std::vector<std::string> InstallerRun::list_lines(int dialog, int item) const {
  return item_texts(transcript, "list", dialog, item);
}

std::vector<std::string> InstallerRun::texts_of(int dialog, int item) const {
  return item_texts(transcript, "text", dialog, item);
}

// Field 3 of a "box" line is the right edge, field 5 the colour and field 6 the style. With 224 in
// field 3, CLR_GREEN in field 5 and "fill" in field 6, the line adds 224. Lines with fewer than
// seven fields are skipped, so the indexes stay in range.
std::vector<long> InstallerRun::bar_ends() const {
  std::vector<long> ends;
  for (const TranscriptFields& line : lines_of("box")) {
    if (line.size() >= 7 && line[5] == "CLR_GREEN" && line[6] == "fill")
      ends.push_back(std::stol(line[3]));
  }
  return ends;
}

RunFiles::RunFiles(const TempRoot& root, const std::string& name)
    : script(root.path() / (name + ".script")),
      transcript(root.path() / (name + ".transcript")),
      errors(root.path() / (name + ".stderr")) {}

void RunFiles::read_into(InstallerRun& run) const {
  run.errors = read_host_file(errors);
  run.transcript = parse_transcript_file(transcript);
}

namespace {

// Writes the script and removes an earlier transcript; answers the script's path.
std::string prepared_script(const TempRoot& root, const RunFiles& files,
                            const std::string& script) {
  root.write_file(files.script, script);
  // Keeps a run that writes no transcript from being judged by the previous one's; a file that is
  // not there is no error.
  fs::remove(files.transcript);
  return files.script.string();
}

}  // namespace

// The script file is written as a side effect of initialising script_. An empty fail setting
// unsets KORVI_FAIL instead of setting it to an empty string.
RunEnvironment::RunEnvironment(const TempRoot& root, const RunFiles& files,
                               const RunSettings& settings)
    : ui_("KORVI_UI", "headless"),
      script_("KORVI_SCRIPT", prepared_script(root, files, settings.script)),
      transcript_("KORVI_TRANSCRIPT", files.transcript.string()),
      fail_("KORVI_FAIL",
            settings.fail.empty() ? std::nullopt : std::optional<std::string>(settings.fail)) {}

// A normal exit with code 3 gives exitCode 3 and signal 0; a death by SIGKILL gives exitCode -1
// and signal 9.
void set_wait_status(InstallerRun& run, int status) {
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

fs::path pack_installer(const TempRoot& root, const korvpack::PackManifest& manifest,
                        const std::string& name) {
  korvpack::BuildOptions options;
  options.stubPath = KORVINST_PATH;
  const fs::path installer = root.path() / "host" / name;
  fs::create_directories(installer.parent_path());
  const korvpack::BuildReport report = korvpack::build_installer(manifest, options, installer);
  // EXPECT does not stop the test, so the path is returned even after a failed build.
  EXPECT_FALSE(report.problem) << report.problem;
  return installer;
}

InstallerRun run_installer_file(const TempRoot& root, const fs::path& installer,
                                const RunSettings& settings) {
  const RunFiles files(root);
  const RunEnvironment environment(root, files, settings);
  InstallerRun run;
  set_wait_status(run, spawn_and_wait(installer, files.errors));
  files.read_into(run);
  return run;
}

// An exact lookup without interpolation: 50 gives 224, while 51 records a test failure and answers
// -1.
long wizard_bar_end(long percent) {
  struct End {
    long percent;
    long x;
  };
  static constexpr End ENDS[] = {{10, 52},  {30, 138}, {50, 224}, {63, 280},
                                 {76, 336}, {89, 391}, {100, 439}};
  for (const End& end : ENDS) {
    if (end.percent == percent) return end.x;
  }
  ADD_FAILURE() << "no bar end known for " << percent << " percent";
  return -1;
}

}  // namespace korvi_test

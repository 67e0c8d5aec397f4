#include "support/in_process_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "app/installer_run.h"
#include "platform/base_process.h"
#include "platform/fault_injection.h"
#include "platform/path_view.h"
#include "platform/transcript.h"
#include "platform/window_core.h"
#include "support/scoped_env.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

constexpr int EXIT_STATUS_BITS = 0xFF;  // what a waiting parent sees of an exit code

// Standard error goes to `file` while the object lives.
class StderrToFile {
 public:
  explicit StderrToFile(const fs::path& file) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, STDERR_FILENO);
      ::close(fd);
    }
  }
  ~StderrToFile() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

 private:
  int saved_ = -1;
};

void reset_platform() {
  transcript_close();
  korvi::platform::platform_reset_for_tests();
  fault_injection::reset();
}

int run(const std::string& programName) {
  korvi::platform::set_exit_handler(korvi::platform::throw_process_exit);
  try {
    return korvi::run_installer(programName.c_str());
  } catch (const korvi::platform::ProcessExit& exit) {
    return static_cast<int>(exit.code);
  }
}

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

InstallerRun run_installer_in_process(const TempRoot& root, const fs::path& installer,
                                      const RunSettings& settings) {
  const fs::path script = root.path() / "run.script";
  const fs::path transcript = root.path() / "run.transcript";
  const fs::path errors = root.path() / "run.stderr";
  root.write_file(script, settings.script);
  fs::remove(transcript);
  ScopedEnv ui("KORVI_UI", "headless");
  ScopedEnv scriptEnv("KORVI_SCRIPT", script.string());
  ScopedEnv transcriptEnv("KORVI_TRANSCRIPT", transcript.string());
  ScopedEnv fail("KORVI_FAIL", settings.fail.empty() ? std::nullopt : std::optional<std::string>(settings.fail));
  const std::string programName = path_view::from_host(fs::absolute(installer).string());

  InstallerRun result;
  reset_platform();
  {
    const StderrToFile redirect(errors);
    result.exitCode = run(programName);
  }
  reset_platform();
  result.errors = read_all(errors);
  result.transcript = read_transcript(transcript);
  return result;
}

InstallerRun run_installer_in_child(const TempRoot& root, const fs::path& installer,
                                    const RunSettings& settings) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child leaves without the test framework's teardown.
    const InstallerRun run = run_installer_in_process(root, installer, settings);
    ::_exit(run.exitCode & EXIT_STATUS_BITS);
  }
  InstallerRun result;
  if (child < 0) return result;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.errors = read_all(root.path() / "run.stderr");
  result.transcript = read_transcript(root.path() / "run.transcript");
  return result;
}

}  // namespace korvi_test

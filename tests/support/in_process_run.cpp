/*
 * Runs korvi::run_installer inside the test program, either directly or in a forked child. A
 * direct run sets the environment, resets the platform, redirects standard error, runs, resets
 * again and then reads the result files. The child takes the same path, but its result object dies
 * with it, so the parent rebuilds the answer from the wait status and the files.
 */
#include "support/in_process_run.h"

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/installer_run.h"
#include "platform/base/base_process.h"
#include "platform/entry/test_reset.h"
#include "platform/files/path_view.h"
#include "platform/harness/fault_injection.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

constexpr int EXIT_STATUS_BITS = 0xFF;  // what a waiting parent sees of an exit code

// Standard error goes to `file` while the object lives.
class StderrToFile {
 public:
  // Redirects the descriptor, not the stream, so writes that bypass stdio are caught too. Flushing
  // beforehand keeps text buffered earlier out of the file; the destructor flushes again so the
  // run's last text still lands in it.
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

void reset_platform() { korvi::platform::platform_reset_for_tests(); }

int run(const std::string& programName) {
  // DosExit becomes a ProcessExit exception, so the catch below turns it into an ordinary exit
  // code.
  korvi::platform::set_exit_handler(korvi::platform::throw_process_exit);
  try {
    return korvi::run_installer(programName.c_str());
  } catch (const korvi::platform::ProcessExit& exit) {
    return static_cast<int>(exit.code);
  }
}

}  // namespace

InstallerRun run_installer_in_process(const TempRoot& root, const fs::path& installer,
                                      const RunSettings& settings) {
  return run_installer_in_process(root, installer, settings, RunFiles(root));
}

InstallerRun run_installer_in_process(const TempRoot& root, const fs::path& installer,
                                      const RunSettings& settings, const RunFiles& files) {
  const RunEnvironment environment(root, files, settings);
  const std::string programName = path_view::from_host(fs::absolute(installer).string());

  InstallerRun result;
  reset_platform();
  {
    // The inner scope restores standard error before the file is read.
    const StderrToFile redirect(files.errors);
    result.exitCode = run(programName);
  }
  reset_platform();
  files.read_into(result);
  return result;
}

InstallerRun run_installer_in_child(const TempRoot& root, const fs::path& installer,
                                    const RunSettings& settings) {
  // Empties all output buffers, so the child inherits no pending text that it could write a second
  // time.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // The child leaves without the test framework's teardown.
    const InstallerRun run = run_installer_in_process(root, installer, settings);
    ::_exit(run.exitCode & EXIT_STATUS_BITS);
  }
  InstallerRun result;
  // When fork fails, the defaults stay: exit code -1 and signal 0.
  if (child < 0) return result;
  int status = 0;
  struct rusage usage {};
  // Asks again when a signal interrupts the wait.
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  set_wait_status(result, status);
  result.peakMemoryKiB = usage.ru_maxrss;
  // Finds the child's files because both sides use the default name "run".
  RunFiles(root).read_into(result);
  return result;
}

}  // namespace korvi_test

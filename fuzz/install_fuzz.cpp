// A whole headless installation over an arbitrary installer file, in-process:
// the input is the installer file, whose trailer is made right for the bytes
// in front of it (so the walk, the extraction and the desktop objects see the
// damage, not the corrupt-file box). A fixed script accepts the licence,
// types C:\TARGET (which exists), installs and ends. Afterwards the run must
// have ended with a documented code and nothing may have been written on the
// machine outside C:\TARGET but the object store.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/installer_run.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"
#include "core/layout.h"
#include "platform/base/base_process.h"
#include "platform/entry/test_reset.h"
#include "platform/harness/fault_injection.h"
#include "platform/files/path_view.h"
#include "platform/harness/transcript.h"
#include "platform/window/window_core.h"
#include "ui/wizard_dialog.h"

#include "right_trailer.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
namespace layout = korvi::layout;

constexpr const char* SCRIPT =
    "press Next>>\n"
    "press Next>>\n"
    "type 117 C:\\TARGET\n"
    "press Next>>\n"
    "press Next>>\n"
    "press END\n";

// A decoded file stops at 1 MiB as on a full disk, so that a small input
// that decodes to a huge file costs no more than that.
constexpr const char* WRITE_CAP = "write:1048576";

// The machine and the host folder of the installer file, for the whole
// fuzzing process; removed when it ends. In memory where it can be: the
// object store flushes every creation to the disk, which would cost more than
// the rest of a run.
struct Setting {
  fs::path folder = scratch_folder() / ("korvi-install-fuzz-" + std::to_string(::getpid()));
  fs::path machine = folder / "machine";
  fs::path installer = folder / "host" / "setup.exe";
  std::string programName;

  Setting() {
    fs::create_directories(installer.parent_path());
    std::ofstream(folder / "host" / "install.script") << SCRIPT;
    ::setenv("KORVI_UI", "headless", 1);
    ::setenv("KORVI_ROOT", machine.c_str(), 1);
    ::setenv("KORVI_SCRIPT", (folder / "host" / "install.script").c_str(), 1);
    ::setenv("KORVI_FAIL", WRITE_CAP, 1);
    // KORVI_FUZZ_TRANSCRIPT names a transcript file when a finding is studied.
    if (const char* transcript = std::getenv("KORVI_FUZZ_TRANSCRIPT")) {
      ::setenv("KORVI_TRANSCRIPT", transcript, 1);
    } else {
      ::unsetenv("KORVI_TRANSCRIPT");
    }
    programName = path_view::from_host(installer.string());
  }
  ~Setting() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

void fresh_machine(const Setting& setting) {
  std::error_code ignored;
  fs::remove_all(setting.machine, ignored);
  fs::create_directories(setting.machine / "drive_c" / "TARGET");
}

// Everything on the machine lies in C:\TARGET or is the object store.
bool written_only_into_target(const Setting& setting) {
  const fs::path target = setting.machine / "drive_c" / "TARGET";
  // The store's database and the files SQLite keeps beside it.
  const std::string store = (setting.machine / "desktop.db").string();
  for (const auto& entry : fs::recursive_directory_iterator(setting.machine)) {
    const fs::path& path = entry.path();
    if (path.string().rfind(store, 0) == 0 || path == target || path == target.parent_path())
      continue;
    const auto [targetEnd, pathAt] =
        std::mismatch(target.begin(), target.end(), path.begin(), path.end());
    if (targetEnd != target.end()) {
      std::fprintf(stderr, "install_fuzz: written outside the target: %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

int run_once(const Setting& setting) {
  korvi::platform::platform_reset_for_tests();
  korvi::platform::set_exit_handler(korvi::platform::throw_process_exit);
  int code = 0;
  try {
    code = korvi::run_installer(setting.programName.c_str());
  } catch (const korvi::platform::ProcessExit& exit) {
    code = static_cast<int>(exit.code);
  }
  korvi::platform::platform_reset_for_tests();
  return code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setting setting;
  if (size > layout::MAX_INSTALLER_SIZE / 2) return 0;
  const korvpack::Bytes file = with_right_trailer(data, size);
  if (!korvpack::write_host_file(setting.installer, file)) std::abort();
  fresh_machine(setting);

  const int code = run_once(setting);
  // The script always reaches the end: a clean install, or one with errors;
  // a trailer that covers nothing leaves nothing to check or install.
  const bool nothingCovered = file.size() == layout::TRAILER_SIZE;
  const bool expected =
      nothingCovered ? code == static_cast<int>(korvi::ExitCode::InstallerUnreadable)
                     : code == static_cast<int>(korvi::ExitCode::Installed) ||
                           code == static_cast<int>(korvi::WizardResult::CompletedWithErrors);
  if (!expected) {
    std::fprintf(stderr, "install_fuzz: exit code %d\n", code);
    std::abort();
  }
  if (!written_only_into_target(setting)) std::abort();
  return 0;
}

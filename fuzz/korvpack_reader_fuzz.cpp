// korvpack's readers over an arbitrary installer file, whose trailer is made
// right for the bytes in front of it (so the walk and the decoder see the
// damage): `list`, `check`, `extract` and `remove --dry-run`. Each ends with
// one of its exit statuses, `check` finds the trailer right, `extract`
// writes nothing outside its folder, and a dry run changes nothing on the
// machine.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout.h"
#include "korvpack/commands.h"
#include "korvpack/installer_writer.h"
#include "korvpack/records.h"

#include "right_trailer.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
namespace layout = korvi::layout;

// The host folder of the installer file, the extraction and a small machine
// with a store, for the whole fuzzing process; removed when it ends.
struct Setting {
  fs::path folder = scratch_folder() / ("korvi-korvpack-fuzz-" + std::to_string(::getpid()));
  fs::path installer = folder / "setup.exe";
  fs::path out = folder / "out";
  fs::path machine = folder / "machine";

  Setting() {
    fs::create_directories(machine / "drive_c" / "APPS" / "NONE");
    std::ofstream(machine / "drive_c" / "APPS" / "NONE" / "F1.TXT") << "";
    std::ofstream(machine / "drive_c" / "README.TXT") << "hello, world\r\n";
  }
  ~Setting() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

korvpack::ExitStatus run(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return korvpack::run_command(args, out, err);
}

// Every file and folder under `root` with its size: what a dry run must leave.
std::map<std::string, std::uintmax_t> snapshot(const fs::path& root) {
  std::map<std::string, std::uintmax_t> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::error_code ignored;
    entries[entry.path().string()] = entry.is_regular_file() ? entry.file_size(ignored) : 0;
  }
  return entries;
}

void fail(const char* what) {
  std::fprintf(stderr, "korvpack_reader_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Setting setting;
  if (size > layout::MAX_INSTALLER_SIZE / 2) return 0;
  const korvpack::Bytes file = with_right_trailer(data, size);
  if (!korvpack::write_host_file(setting.installer, file)) fail("write");
  const std::string installer = setting.installer.string();
  // A trailer that covers nothing is one the check refuses.
  const bool nothingCovered = file.size() == layout::TRAILER_SIZE;

  const korvpack::ExitStatus listed = run({"list", "--raw", installer});
  if (listed != korvpack::ExitStatus::Ok && listed != korvpack::ExitStatus::Unusable)
    fail("list ended with Failed");
  if (run({"check", installer}) != korvpack::ExitStatus::Ok && !nothingCovered)
    fail("check refused a right trailer");

  std::error_code ignored;
  fs::remove_all(setting.out, ignored);
  run({"extract", "--quiet", installer, setting.out.string()});
  for (const auto& entry : fs::directory_iterator(setting.folder)) {
    const fs::path& path = entry.path();
    if (path != setting.installer && path != setting.out && path != setting.machine)
      fail("extract wrote outside its folder");
  }
  fs::remove_all(setting.out, ignored);

  const auto before = snapshot(setting.machine);
  run({"remove", "--dry-run", "--root", setting.machine.string(), installer});
  if (snapshot(setting.machine) != before) fail("a dry run changed the machine");
  return 0;
}

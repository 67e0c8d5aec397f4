// Target paths as a user may type them (up to the 255 characters targetPath
// holds), through the path view and create_directory_chain on a small
// machine: drive C with APPS\README.TXT, drive D and one share. Every
// directory the chain attempts resolves inside KORVI_ROOT, nothing appears
// beside the machine's folder, and the text is unchanged afterwards.
//
// Drive Z is the host's root on purpose, so typed paths on Z: are left out:
// creating them would make folders on the host.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "core/shared_state.h"
#include "extract/target_path.h"
#include "platform/api/crt.h"
#include "platform/files/path_view.h"

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// In memory where it can be: the machine is made again after every input
// that created something.
struct Machine {
  // The machine's folder is the only thing in `folder`: anything else there
  // climbed out of it.
  fs::path folder = scratch_folder() / ("korvi-path-fuzz-" + std::to_string(::getpid()));
  fs::path root = folder / "machine";
  std::string rootPrefix = root.string() + "/";

  Machine() {
    ::setenv("KORVI_ROOT", root.c_str(), 1);
    ::unsetenv("KORVI_BOOT_DRIVE");
    rebuild();
  }
  ~Machine() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  void rebuild() const {
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "drive_c" / "APPS");
    fs::create_directories(root / "drive_d");
    fs::create_directories(root / "unc" / "Server" / "Share");
    std::ofstream(root / "drive_c" / "APPS" / "README.TXT") << "read me";
  }
  bool only_the_machine_beside() const {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path() != root) return false;
    }
    return true;
  }
};

void fail(const char* what, std::string_view path) {
  std::fprintf(stderr, "path_fuzz: %s: [%.*s]\n", what, static_cast<int>(path.size()), path.data());
  std::abort();
}

bool on_host_drive(std::string_view text) {
  return text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Machine machine;
  std::string typed(reinterpret_cast<const char*>(data), size);
  typed = typed.substr(0, typed.find('\0'));  // a typed text ends at its terminator
  if (typed.size() >= static_cast<std::size_t>(korvi::TARGET_PATH_SIZE))
    typed.resize(korvi::TARGET_PATH_SIZE - 1);
  if (on_host_drive(typed)) return 0;

  if (auto resolved = path_view::resolve(typed)) {
    if (resolved->host.rfind(machine.rootPrefix, 0) != 0)
      fail("resolves outside the machine", typed);
    if (resolved->host.find("/../") != std::string::npos) fail("resolves through ..", typed);
  }

  char text[korvi::TARGET_PATH_SIZE] = {};
  std::memcpy(text, typed.data(), typed.size());
  bool created = false;
  korvi::create_directory_chain(text, [&](const char* attempt) {
    if (auto resolved = path_view::resolve(attempt)) {
      if (resolved->host.rfind(machine.rootPrefix, 0) != 0)
        fail("attempt outside the machine", attempt);
    }
    const int result = crt::mkdir(attempt);
    created = created || result == 0;
    return result;
  });
  if (typed != text) fail("the text changed", text);

  // The path step's status query of the text, its backslash and the probe.
  std::string probe = typed;
  if (probe.empty() || probe.back() != '\\') probe += '\\';
  probe += '.';
  crt::Stat status{};
  crt::stat(probe.c_str(), &status);

  if (!machine.only_the_machine_beside()) fail("something was made beside the machine", typed);
  if (created) machine.rebuild();
  return 0;
}

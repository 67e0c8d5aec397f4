// Platform paths as a user may type them, resolved on a small machine of
// drive C (APPS\README.TXT) and one share: never a crash, and what resolves
// stays inside the machine, or on the host root for Z:.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/files/path_view.h"

namespace {

// The machine's folder, removed when the fuzzer ends.
struct Machine {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("korvi-fuzz-" + std::to_string(::getpid()));
  Machine() {
    std::filesystem::create_directories(root / "drive_c" / "APPS");
    std::filesystem::create_directories(root / "unc" / "Server" / "Share");
    std::ofstream(root / "drive_c" / "APPS" / "README.TXT") << "read me";
    ::setenv("KORVI_ROOT", root.c_str(), 1);
  }
  ~Machine() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Machine machine;
  const std::string root = machine.root.string();
  std::string_view path(reinterpret_cast<const char*>(data), size);
  if (path.find('\0') != std::string_view::npos) return 0;
  auto resolved = path_view::resolve(path);
  if (!resolved) return 0;
  bool onHostRoot = resolved->platform.rfind("Z:", 0) == 0;
  if (!onHostRoot && resolved->host.rfind(root + "/", 0) != 0) std::abort();
  if (resolved->host.find("/../") != std::string::npos) std::abort();
  return 0;
}

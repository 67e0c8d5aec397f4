// The complete manifest example of README.md, exactly as it stands there
// (its first ```ini block), beside the sample product's files: korvpack
// builds it, and the installer file installs every file it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "korvpack/manifest_file.h"
#include "support/host_file.h"
#include "support/installer_session.h"
#include "support/shell_quote.h"
#include "support/temp_root.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = KORVI_SOURCE_DIR;

// The text of the first fenced block with the info string "ini"; empty when
// there is none.
std::string first_ini_block(const std::string& markdown) {
  const std::string opening = "\n```ini\n";
  const auto start = markdown.find(opening);
  if (start == std::string::npos) return {};
  const auto body = start + opening.size();
  const auto end = markdown.find("\n```", body - 1);
  return end == std::string::npos ? std::string() : markdown.substr(body, end + 1 - body);
}

int run_shell(const std::string& command) {
  InstallerRun status;
  set_wait_status(status, std::system(command.c_str()));
  return status.exitCode;
}

TEST(ReadmeExample, BuildsAsItStandsAndInstallsEveryFile) {
  const std::string example = first_ini_block(read_host_file(SOURCE_DIR / "README.md"));
  ASSERT_NE(example.find("[file]"), std::string::npos)
      << "no complete manifest example in README.md";

  TempRoot root;
  const fs::path product = root.path() / "product";
  fs::create_directories(product);
  for (const char* part : {"intro.txt", "licence.txt", "files"}) {
    fs::copy(SOURCE_DIR / "examples/sample" / part, product / part, fs::copy_options::recursive);
  }
  const fs::path manifestFile = root.write_file(product / "product.manifest", example);
  const fs::path installer = product / "setup.exe";
  const std::string log = shell_quote((root.path() / "log.txt").string());
  ASSERT_EQ(run_shell(shell_quote(KORVPACK_PATH) + " build " + shell_quote(manifestFile.string()) +
                      " -o " + shell_quote(installer.string()) + " --stub " +
                      shell_quote(KORVINST_PATH) + " >" + log + " 2>&1"),
            0)
      << read_host_file(root.path() / "log.txt");
  ASSERT_EQ(
      run_shell("env -u KORVI_UI -u KORVI_SCRIPT -u DISPLAY -u WAYLAND_DISPLAY " +
                shell_quote(installer.string()) + " --unattended </dev/null >" + log + " 2>&1"),
      0)
      << read_host_file(root.path() / "log.txt");

  korvpack::PackManifest manifest;
  ASSERT_EQ(korvpack::read_manifest_file(manifestFile, manifest), "");
  ASSERT_FALSE(manifest.files.empty());
  // The default directory on the boot drive, as a host folder.
  std::string relative = manifest.defaultDir.substr(1);
  for (char& c : relative) c = c == '\\' ? '/' : c;
  const fs::path target = root.drive('C') / relative;
  for (const korvpack::PackFile& file : manifest.files) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(read_host_file(target / file.name), read_host_file(file.source));
  }
}

}  // namespace
}  // namespace korvi_test

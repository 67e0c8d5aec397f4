// The program name that the process entry hands the program: the full path
// of the running executable in the path view, whatever name it was started
// under. A bare program file (no payload) fails its self-check, and the
// message box it shows carries the program name as its caption.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/installer_session.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;
using korvi_test::TempRoot;

std::string caption_of_first_box(const TempRoot& root, const fs::path& program) {
  fs::create_directories(program.parent_path());
  fs::copy_file(KORVINST_PATH, program, fs::copy_options::overwrite_existing);
  auto run = korvi_test::run_installer_file(root, program, {});
  auto boxes = run.lines_of("msgbox");
  return boxes.empty() || boxes[0].size() < 2 ? std::string() : boxes[0][1];
}

TEST(ProcessEntry, NamesTheProgramByItsPlaceInThePathView) {
  TempRoot root;
  EXPECT_EQ(caption_of_first_box(root, root.path() / "drive_c" / "Setup" / "Tool-Setup.exe"),
            "C:\\Setup\\Tool-Setup.exe");

  const fs::path outside =
      fs::temp_directory_path() / ("korvi-entry-" + std::to_string(::getpid()));
  std::string expected = "Z:" + (outside / "tool-setup.exe").string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(caption_of_first_box(root, outside / "tool-setup.exe"), expected);
  fs::remove_all(outside);
}

}  // namespace

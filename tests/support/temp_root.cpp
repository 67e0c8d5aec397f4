/*
 * Creates a temporary folder that stands for the emulated machine and maps its drives and shares
 * to subfolders. The constructor makes the folder, points KORVI_ROOT at it and clears the
 * variables an outer setting could leak in. The path helpers create what they name, so callers can
 * write there straight away.
 */
#include "support/temp_root.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace korvi_test {
namespace {

std::filesystem::path make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvi-root-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot make a temporary folder");
  return std::filesystem::path(buffer.data());
}

}  // namespace

// root_ must stay declared ahead of root_env_, whose initialiser reads it.
TempRoot::TempRoot()
    : root_(make_temp_folder()),
      root_env_("KORVI_ROOT", root_.string()),
      boot_env_("KORVI_BOOT_DRIVE", std::nullopt),
      fail_env_("KORVI_FAIL", std::nullopt),
      transcript_env_("KORVI_TRANSCRIPT", std::nullopt) {
  std::filesystem::create_directories(root_ / "drive_c");
}

TempRoot::~TempRoot() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempRoot::drive(char letter) const {
  // Drive 'C' and drive 'c' both give drive_c; the cast keeps tolower's argument in its valid
  // range.
  auto folder = root_ / (std::string("drive_") +
                         static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path TempRoot::share(std::string_view server, std::string_view shareName) const {
  auto folder = root_ / "unc" / server / shareName;
  std::filesystem::create_directories(folder);
  return folder;
}

std::filesystem::path TempRoot::write_file(const std::filesystem::path& hostPath,
                                           std::string_view contents) const {
  std::filesystem::create_directories(hostPath.parent_path());
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  return hostPath;
}

}  // namespace korvi_test

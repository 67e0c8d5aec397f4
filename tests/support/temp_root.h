// A fresh emulated machine for one test: a new temporary folder that
// KORVI_ROOT names while the object lives (the previous value comes back
// afterwards), removed with everything in it at the end. The boot drive's
// folder (drive_c) exists from the start; KORVI_BOOT_DRIVE, KORVI_FAIL and
// KORVI_TRANSCRIPT are unset for the object's life, so a test sets them itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/scoped_env.h"

namespace korvi_test {

class TempRoot {
 public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  // The machine's host folder ($KORVI_ROOT).
  const std::filesystem::path& path() const { return root_; }
  // The host folder of drive `letter` (A..Y), created when missing.
  std::filesystem::path drive(char letter) const;
  // The host folder of the share \\server\share, created when missing.
  std::filesystem::path share(std::string_view server, std::string_view share) const;
  // Writes a host file (creating its folders) and answers its path.
  std::filesystem::path write_file(const std::filesystem::path& hostPath,
                                   std::string_view contents) const;

 private:
  std::filesystem::path root_;
  ScopedEnv root_env_;
  ScopedEnv boot_env_;
  ScopedEnv fail_env_;
  ScopedEnv transcript_env_;
};

}  // namespace korvi_test

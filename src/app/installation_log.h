// The installation's log (--log FILE, KORVI_LOG): what a person, or a
// fleet's configuration tool, keeps of an installation, in UTF-8. Every
// message-list line as it appears, then one fact a line:
//
//   verdict: The installation completed without error.
//   target: C:\APPS\TOOL\ (the directory as the installer holds it)
//   file: C:\APPS\TOOL\TOOL.EXE 5000 bytes
//   exit code: 0
//
// The verdict is the prompt the wizard ends on, or "the installation did not
// finish" when it never got there (with ": REASON" when an unattended run
// stopped); the target is left out when none was
// chosen; each file written whole is named with its size, in the order the
// installer wrote it. Control bytes are escaped as on standard output.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/run_log.h"

namespace korvi {

class InstallationLog final : public platform::RunLog {
 public:
  explicit InstallationLog(std::FILE* file);

  void shown(const platform::Desktop& desktop) override;
  void signature(const std::string& line) override;
  void stopped(const std::string& reason) override;
  void ended(ULONG exitCode) override;

 private:
  void write(const std::string& line);

  std::FILE* file_;
  std::size_t written_ = 0;  // message-list lines written so far
  std::string verdict_;
  std::string stopReason_;
  std::vector<std::string> files_;  // "PATH SIZE bytes", code page 850
};

std::unique_ptr<platform::RunLog> make_installation_log(std::FILE* file);

}  // namespace korvi

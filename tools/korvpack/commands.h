// korvpack's command line: build, list, check, extract, --help.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvpack {

// Exit statuses shared by the commands.
enum class ExitStatus : int {
  Ok = 0,
  Failed = 1,      // build error, trailer mismatch, a file that did not extract
  Unusable = 2,    // usage error, or an installer that cannot be read
};

// Runs one command; `args` excludes the program name. Results go to `out`,
// errors and usage to `err`.
ExitStatus run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace korvpack

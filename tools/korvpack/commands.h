// korvpack's command line: build, init, list, check, extract, remove,
// --help and --version.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvpack {

// What a command came to; korvpack's main turns it into the exit code.
enum class ExitStatus {
  Ok,
  Failed,    // build error, trailer mismatch, a file that did not extract
  Unusable,  // usage error, or an installer that cannot be read
};

// Runs one command; `args` excludes the program name. Results go to `out`,
// errors and usage to `err`.
ExitStatus run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace korvpack

// korvpack's command line: a command of the command table (build, init,
// list, check, extract, remove), --help and --version.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "korvpack/command.h"

namespace korvpack {

// Runs one command; `args` excludes the program name. Results go to `out`,
// errors and usage to `err`.
ExitStatus run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace korvpack

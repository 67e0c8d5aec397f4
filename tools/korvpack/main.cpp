// korvpack: the build tool that makes installer files.
#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#include "korvpack/commands.h"

namespace {

using korvpack::ExitStatus;

// The exit codes, one for each outcome (the help text and the README give
// them); a new outcome without its code does not compile cleanly.
int exit_code(ExitStatus status) {
  switch (status) {
    case ExitStatus::Ok: return 0;
    case ExitStatus::Failed: return 1;
    case ExitStatus::Unusable: return 2;
    case ExitStatus::NotInstalled: return 3;
  }
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  std::setlocale(LC_CTYPE, "");  // list shows texts in the terminal's encoding
  const std::vector<std::string> args(argv + 1, argv + argc);
  return exit_code(korvpack::run_command(args, std::cout, std::cerr));
}

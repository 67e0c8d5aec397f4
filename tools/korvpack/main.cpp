// korvpack: the build tool that makes installer files.
#include <iostream>
#include <string>
#include <vector>

#include "korvpack/commands.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return static_cast<int>(korvpack::run_command(args, std::cout, std::cerr));
}

// One korvpack command as a row of the command table: what the option
// parser reads by, and what the usage lines and the help are written from.
#pragma once

#include <cstddef>
#include <utility>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvpack {

// What a command came to; korvpack's main turns it into the exit code.
enum class ExitStatus {
  Ok,
  Failed,        // build error, trailer mismatch, a file that did not extract
  Unusable,      // usage error, or an installer that cannot be read
  NotInstalled,  // verify: nothing of the package is on the machine
};

struct CommandOption {
  std::string_view name;   // "-o", "--level"
  std::string_view value;  // its value's placeholder ("N"); empty for a flag
  std::string_view help;   // its lines in the help; empty when the command's head names it
  bool required = false;   // the command cannot run without it
};

// A command line as the parser read it by its command's row.
struct Arguments {
  std::vector<std::string> operands;
  // The options in the order given, a flag with an empty value.
  std::vector<std::pair<std::string, std::string>> options;
  bool help = false;  // --help or -h: the command's help, nothing run

  bool has(std::string_view option) const { return last(option) != nullptr; }
  // The value of the option given last under that name.
  std::optional<std::string> value(std::string_view option) const {
    const std::pair<std::string, std::string>* given = last(option);
    if (given == nullptr) return std::nullopt;
    return given->second;
  }
  const std::pair<std::string, std::string>* last(std::string_view option) const {
    for (auto given = options.rbegin(); given != options.rend(); ++given) {
      if (given->first == option) return &*given;
    }
    return nullptr;
  }
};

using CommandRunner = ExitStatus (*)(const Arguments& arguments, std::ostream& out,
                                     std::ostream& err);

struct Command {
  std::string_view name;
  std::string_view synopsis;  // the usage line after the name
  std::string_view head;      // what follows the name in the help
  std::string_view help;      // its lines ('\n' between them)
  std::span<const CommandOption> options;
  std::size_t minOperands = 0;
  std::size_t maxOperands = 0;
  std::string_view tooFewOperands;   // the usage errors when operands are missing
  std::string_view tooManyOperands;  // or one too many is given
  CommandRunner run = nullptr;
};

}  // namespace korvpack

/*
 * Picks what a command line asks for and runs it: help and version are answered directly, any
 * other first word must name a row of the command table.
 */
#include "korvpack/commands.h"

#include <span>

#include "korvpack/command_line.h"
#include "korvpack/command_table.h"

namespace korvpack {

ExitStatus run_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usage_error(err, "no command given");
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    // "help CMD" as "CMD --help".
    const Command* asked = args.size() == 2 && name == "help" ? find_command(args[1]) : nullptr;
    // "help" with an unknown command, or with more than one word, falls back to the full help and
    // still ends as Ok.
    if (asked != nullptr) {
      write_command_help(*asked, out);
    } else {
      write_help(out);
    }
    return ExitStatus::Ok;
  }
  if (name == "--version") return print_version(out);
  const Command* command = find_command(name);
  if (command == nullptr) return usage_error(err, "unknown command \"" + name + "\"");
  Arguments arguments;
  const std::string problem =
      parse_arguments(*command, std::span<const std::string>(args).subspan(1), arguments);
  if (!problem.empty()) return usage_error(err, problem);
  // Must come before run: parse_arguments stops at --help without counting operands, so
  // operands[0] may not exist.
  if (arguments.help) {
    write_command_help(*command, out);
    return ExitStatus::Ok;
  }
  return command->run(arguments, out, err);
}

}  // namespace korvpack

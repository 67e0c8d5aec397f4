// korvpack's commands, one row each, in the order the help lists them.
#pragma once

#include <span>
#include <string_view>

#include "korvpack/command.h"

namespace korvpack {

std::span<const Command> command_table();

// The row of the command `name`; null when there is none.
const Command* find_command(std::string_view name);

// The runners of the rows, one file each (NAME_command.cpp).
ExitStatus run_build(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_init(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_list(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_check(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_extract(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_remove(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_verify(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_keygen(const Arguments& arguments, std::ostream& out, std::ostream& err);
ExitStatus run_sign(const Arguments& arguments, std::ostream& out, std::ostream& err);

// --version: korvpack's build and the installer program it puts in front.
ExitStatus print_version(std::ostream& out);

}  // namespace korvpack

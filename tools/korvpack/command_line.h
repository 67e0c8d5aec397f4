// The one option parser of korvpack's commands, and the usage lines and help
// it writes from the command table.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "korvpack/command.h"

namespace korvpack {

// Reads the words after the command's name by its row: its flags, its
// valued options (the next word is the value, whatever it is), and its
// operands (every other word not starting with '-'). Empty when they fit the
// row, else the usage error. --help or -h stops the reading: the command's
// help is asked for, and nothing else is checked.
std::string parse_arguments(const Command& command, std::span<const std::string> words,
                            Arguments& arguments);

// "usage: korvpack ..." with one line per command.
void write_usage(std::ostream& out);
// The usage lines, then every command with its options.
void write_help(std::ostream& out);
// `korvpack CMD --help`: the command's usage line, then its part of the help.
void write_command_help(const Command& command, std::ostream& out);

// SOURCE_DATE_EPOCH (seconds from 1970), which build and sign take as the
// latest time they write: nothing when it is unset or empty; false with the
// error said on `err` when it is no such number.
bool read_source_date(std::optional<std::uint32_t>& seconds, std::ostream& err);

// "korvpack: MESSAGE" and the usage lines, on `err`.
ExitStatus usage_error(std::ostream& err, std::string_view message);

}  // namespace korvpack

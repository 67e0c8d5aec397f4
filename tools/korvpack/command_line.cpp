/*
 * Turns the words after a command's name into Arguments and writes the usage and help texts, both
 * from the same Command and CommandOption rows, so an option added to a row is parsed and, where
 * it has help text, listed without a change here. parse_arguments hands its error back as text for
 * the caller to pass to usage_error. read_source_date stands apart: it reads the environment, not
 * the command line.
 */
#include "korvpack/command_line.h"

#include <charconv>
#include <cstdlib>

#include <algorithm>

#include "korvpack/command_table.h"

namespace korvpack {
namespace {

// Where a help line's text starts, unless what it describes is longer.
constexpr std::size_t HELP_COLUMN = 26;

constexpr std::string_view HELP_INTRO = "korvpack makes and inspects installer files.\n";
constexpr std::string_view VERSION_HELP =
    "korvpack's version and build, and which build of the\n"
    "installer program it puts in front by default";

// Names match whole: "--level=9" or "-j4" finds nothing. The pointer returned is into the row's
// own options.
const CommandOption* find_option(const Command& command, std::string_view name) {
  const auto found =
      std::find_if(command.options.begin(), command.options.end(),
                   [name](const CommandOption& option) { return option.name == name; });
  return found != command.options.end() ? &*found : nullptr;
}

// `label` padded to the help column (or two spaces past it), then `text`,
// whose further lines start at the help column.
void write_help_entry(std::ostream& out, const std::string& label, std::string_view text) {
  // "  --version" has 11 characters, so 15 spaces bring its text to column 26. A label of 27
  // characters puts its first line at column 29, while further lines still start at 26.
  const std::size_t column = std::max(HELP_COLUMN, label.size() + 2);
  out << label << std::string(column - label.size(), ' ');
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    // On the last line end is npos; substr cuts the oversized count to what is left.
    out << text.substr(start, end - start) << "\n";
    if (end == std::string_view::npos) return;
    out << std::string(HELP_COLUMN, ' ');
    start = end + 1;
  }
}

void write_command_entries(const Command& command, std::ostream& out) {
  // Appended piece by piece: a literal plus a string trips GCC 12's -Wrestrict
  // at -O3 (its bug 105329).
  std::string label = "  ";
  label.append(command.name);
  if (!command.head.empty()) label.append(" ").append(command.head);
  write_help_entry(out, label, command.help);
  for (const CommandOption& option : command.options) {
    if (option.help.empty()) continue;
    std::string optionLabel = "      ";
    optionLabel.append(option.name);
    if (!option.value.empty()) optionLabel.append(" ").append(option.value);
    write_help_entry(out, optionLabel, option.help);
  }
}

std::string usage_line(const Command& command) {
  return "korvpack " + std::string(command.name) + " " + std::string(command.synopsis) + "\n";
}

}  // namespace

std::string parse_arguments(const Command& command, std::span<const std::string> words,
                            Arguments& arguments) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Seen only where an option or operand could stand: in "-o --help" the word is the value of
    // -o. An unknown option before it is reported first.
    if (word == "--help" || word == "-h") {
      arguments.help = true;
      return "";
    }
    // The empty test guards word[0] and makes an empty word an operand. A lone "-" is looked up as
    // an option.
    if (word.empty() || word[0] != '-') {
      arguments.operands.push_back(word);
      continue;
    }
    const CommandOption* option = find_option(command, word);
    if (option == nullptr) return "unknown option \"" + word + "\"";
    if (option->value.empty()) {
      arguments.options.emplace_back(word, "");
    } else if (i + 1 == words.size()) {
      return word + " needs a value";
    } else {
      arguments.options.emplace_back(word, words[++i]);
    }
  }
  // Counted once all words are read, and before the required options: a bare "build" is told of
  // its missing MANIFEST, not of -o.
  if (arguments.operands.size() < command.minOperands) return std::string(command.tooFewOperands);
  if (arguments.operands.size() > command.maxOperands) return std::string(command.tooManyOperands);
  for (const CommandOption& option : command.options) {
    if (option.required && !arguments.has(option.name)) {
      return std::string(command.name) + " needs " + std::string(option.name) + " " +
             std::string(option.value);
    }
  }
  return "";
}

void write_usage(std::ostream& out) {
  const char* lead = "usage: ";
  for (const Command& command : command_table()) {
    out << lead << usage_line(command);
    lead = "       ";
  }
  out << lead << "korvpack --help | COMMAND --help | --version\n";
}

void write_help(std::ostream& out) {
  write_usage(out);
  out << "\n" << HELP_INTRO << "\n";
  for (const Command& command : command_table()) write_command_entries(command, out);
  write_help_entry(out, "  --version", VERSION_HELP);
}

void write_command_help(const Command& command, std::ostream& out) {
  out << "usage: " << usage_line(command) << "\n";
  write_command_entries(command, out);
}

ExitStatus usage_error(std::ostream& err, std::string_view message) {
  err << "korvpack: " << message << "\n";
  write_usage(err);
  return ExitStatus::Unusable;
}

bool read_source_date(std::optional<std::uint32_t>& seconds, std::ostream& err) {
  seconds.reset();
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch == nullptr || *epoch == '\0') return true;
  std::uint32_t value = 0;
  const std::string_view text(epoch);
  // from_chars skips no leading space and takes no sign here. "4294967296" fails as out of range,
  // and "12x" leaves end short of the text's end; seconds stays empty in both cases.
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (problem != std::errc() || end != text.data() + text.size()) {
    err << "korvpack: SOURCE_DATE_EPOCH is not a time in seconds from 1970 that fits 32 bits: \""
        << epoch << "\"\n";
    return false;
  }
  seconds = value;
  return true;
}

}  // namespace korvpack

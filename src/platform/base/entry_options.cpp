/*
 * Reads the command line in one pass from left to right, and the first argument that settles the
 * outcome ends it. Help, version and refusals return a fresh record, so options read before them
 * are dropped; otherwise the collected options are returned after a last check across them.
 */
#include "platform/base/entry_options.h"

#include <string_view>

namespace korvi::platform {
namespace {

constexpr std::string_view TARGET_OPTION = "--target";
constexpr std::string_view TRANSCRIPT_OPTION = "--transcript";

EntryOptions refused(const std::string& line) {
  EntryOptions options;
  options.request = EntryRequest::Refused;
  options.refusal = line + "; --help lists the options";
  return options;
}

EntryOptions answered(EntryRequest request) {
  EntryOptions options;
  options.request = request;
  return options;
}

// "--name=VALUE" gives VALUE; "--name VALUE" takes the next argument.
std::optional<std::string> option_value(std::string_view name,
                                        const std::vector<std::string>& arguments,
                                        std::size_t& index) {
  const std::string& argument = arguments[index];
  // Relies on names() having matched: a character past the name can then only be "=". "--target="
  // gives an empty text, which the caller refuses.
  if (argument.size() > name.size() && argument[name.size()] == '=')
    return argument.substr(name.size() + 1);
  if (index + 1 >= arguments.size()) return std::nullopt;
  // Moves the caller's loop index on, so that the value is not read again as an argument.
  return arguments[++index];
}

// The "=" check keeps a longer word such as "--targets" from passing as "--target"; it ends as an
// unknown option.
bool names(std::string_view option, const std::string& argument) {
  return argument == option || (argument.size() > option.size() && argument.starts_with(option) &&
                                argument[option.size()] == '=');
}

}  // namespace

EntryOptions read_entry_options(const std::vector<std::string>& arguments,
                                bool unattendedByEnvironment) {
  EntryOptions options;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") return answered(EntryRequest::Help);
    if (argument == "--version") return answered(EntryRequest::Version);
    if (argument == "--unattended") {
      options.unattended = true;
    } else if (names(TARGET_OPTION, argument)) {
      options.target = option_value(TARGET_OPTION, arguments, i);
      if (!options.target || options.target->empty()) return refused("--target needs a path");
    } else if (names(TRANSCRIPT_OPTION, argument)) {
      options.transcript = option_value(TRANSCRIPT_OPTION, arguments, i);
      if (!options.transcript || options.transcript->empty())
        return refused("--transcript needs a file");
    } else if (argument.starts_with("-")) {
      return refused("unknown option " + argument);
    } else {
      return refused("unexpected argument " + argument + " (the installer takes options only)");
    }
  }
  // Checked after the loop, so --target may come before --unattended.
  if (options.target && !options.unattended && !unattendedByEnvironment) {
    return refused("--target is for an unattended run (--unattended)");
  }
  return options;
}

}  // namespace korvi::platform

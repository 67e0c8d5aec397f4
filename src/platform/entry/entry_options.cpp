#include "platform/entry/entry_options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend/answerer.h"
#include "platform/desktop/object_store.h"
#include "platform/host/environment_text.h"
#include "platform/host/host_reason.h"
#include "platform/host/host_text.h"
#include "platform/files/host_path.h"
#include "platform/files/path_view.h"

namespace korvi::platform {
namespace {

// One row per option: its name, what its value is (null: it takes none), and
// where it goes. A new option is one more row.
struct OptionRule {
  std::string_view name;
  const char* value;
  void (*keep)(EntryOptions& options, std::string value);
  bool repeatable;  // may be given more than once (each value kept)
};

constexpr OptionRule OPTION_RULES[] = {
    {"--unattended", nullptr, [](EntryOptions& options, std::string) { options.unattended = true; },
     false},
    {"--target", "a path",
     [](EntryOptions& options, std::string value) { options.target = std::move(value); }, false},
    {"--transcript", "a file",
     [](EntryOptions& options, std::string value) { options.transcript = std::move(value); },
     false},
    {"--log", "a file",
     [](EntryOptions& options, std::string value) { options.log = std::move(value); }, false},
    {"--trust", "a public key file",
     [](EntryOptions& options, std::string value) { options.trust.push_back(std::move(value)); },
     true},
    {"--require-signature", nullptr,
     [](EntryOptions& options, std::string) { options.requireSignature = true; }, false},
};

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

// The rule whose option the argument names: "--name", or "--name=VALUE" for
// an option that takes a value.
const OptionRule* rule_of(const std::string& argument) {
  for (const OptionRule& rule : OPTION_RULES) {
    if (argument == rule.name) return &rule;
    if (rule.value != nullptr && argument.starts_with(rule.name) &&
        argument.size() > rule.name.size() && argument[rule.name.size()] == '=')
      return &rule;
  }
  return nullptr;
}

// "--name=VALUE" gives VALUE; "--name VALUE" takes the next argument.
std::optional<std::string> option_value(const OptionRule& rule,
                                        const std::vector<std::string>& arguments,
                                        std::size_t& index) {
  const std::string& argument = arguments[index];
  if (argument.size() > rule.name.size()) return argument.substr(rule.name.size() + 1);
  if (index + 1 >= arguments.size()) return std::nullopt;
  return arguments[++index];
}

// A transcript (or log) file that stands is opened for writing, as the run
// will open it, but neither emptied nor waited on (a pipe without reader);
// one that does not stand yet needs a folder that takes a new file. Nothing
// is made.
std::optional<std::string> output_file_refusal(const char* variableName, const char* what) {
  const std::string file = environment_text(variableName);
  if (file.empty()) return std::nullopt;
  const auto refusal = [&file, what](int error) {
    return std::string("cannot write the ") + what + " " + file + ": " + host_reason(error);
  };
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor >= 0) {
    ::close(descriptor);
    return std::nullopt;
  }
  if (errno != ENOENT) return refusal(errno);
  const std::size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : file.substr(0, slash);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refusal(errno);
  return std::nullopt;
}

// Whether writing `output` would write over the file `other` names: the
// same regular file (device and inode) where both stand, else the same path
// once the links of its existing part are resolved. A pipe or a device
// takes two writers as a stream, without loss.
bool writes_over(const std::string& output, const std::string& other) {
  struct stat first {};
  struct stat second {};
  const bool firstStands = ::stat(output.c_str(), &first) == 0;
  const bool secondStands = ::stat(other.c_str(), &second) == 0;
  if (firstStands || secondStands) {
    return firstStands && secondStands && S_ISREG(first.st_mode) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
  }
  const std::string resolved = host_path::canonical_existing_part(host_path::absolute(output));
  return !resolved.empty() &&
         resolved == host_path::canonical_existing_part(host_path::absolute(other));
}

// The desktop object store's files, named without making the machine's folders.
std::vector<std::string> store_files() {
  path_view::leave_machine_as_is(true);
  const std::string store = object_store::store_path();
  path_view::leave_machine_as_is(false);
  return {store, store + "-wal", store + "-shm", store + "-journal"};
}

// An output written over another file of the run would destroy it, or be
// destroyed by it: the other output, the script being read, the desktop
// object store. Nothing of them is touched.
std::optional<std::string> shared_output_refusal() {
  const std::string transcript = environment_text("KORVI_TRANSCRIPT");
  const std::string log = environment_text("KORVI_LOG");
  if (transcript.empty() && log.empty()) return std::nullopt;
  if (!transcript.empty() && !log.empty() && writes_over(log, transcript))
    return "cannot write the log " + log + ": it is the transcript as well";
  const std::string script = environment_text("KORVI_SCRIPT");
  const std::vector<std::string> store = store_files();
  for (const auto& [file, what] : {std::pair{transcript, "transcript"}, std::pair{log, "log"}}) {
    if (file.empty()) continue;
    const std::string cannot = std::string("cannot write the ") + what + " " + file + ": it is ";
    if (!script.empty() && writes_over(file, script)) return cannot + "the script the run reads";
    for (const std::string& part : store) {
      if (writes_over(file, part)) return cannot + "the desktop object store";
    }
  }
  return std::nullopt;
}

// The target is typed into the program as code page 850: a character that
// the code page lacks cannot be typed, so the run does not start.
std::optional<std::string> target_refusal() {
  const std::string target = environment_text("KORVI_TARGET");
  const SystemText converted = system_text_from_locale(target);
  if (converted.text) return std::nullopt;
  return "the target " + target +
         " (--target, KORVI_TARGET) cannot be installed into: " + converted.refusal;
}

// The folder is made as the pictures would make it, and a file made in it
// and removed again.
std::optional<std::string> snapshot_refusal() {
  const std::string folder = environment_text("KORVI_SNAPSHOT");
  if (folder.empty()) return std::nullopt;
  host_path::make_folders(folder);
  std::string probe = host_path::joined(folder, ".korvi-probe-XXXXXX");
  const int descriptor = ::mkostemp(probe.data(), O_CLOEXEC);
  if (descriptor < 0)
    return "cannot write snapshots into the folder " + folder + ": " + host_reason(errno);
  ::close(descriptor);
  ::unlink(probe.c_str());
  return std::nullopt;
}

}  // namespace

EntryOptions read_entry_options(const std::vector<std::string>& arguments,
                                bool unattendedByEnvironment) {
  EntryOptions options;
  std::set<std::string_view> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help") return answered(EntryRequest::Help);
    if (argument == "--version") return answered(EntryRequest::Version);
    const OptionRule* rule = rule_of(argument);
    if (rule == nullptr) {
      if (argument.starts_with("-")) return refused("unknown option " + argument);
      return refused("unexpected argument " + argument + " (the installer takes options only)");
    }
    if (!given.insert(rule->name).second && !rule->repeatable)
      return refused("the option " + std::string(rule->name) + " is given twice");
    std::string value;
    if (rule->value != nullptr) {
      std::optional<std::string> found = option_value(*rule, arguments, i);
      if (!found || found->empty())
        return refused(std::string(rule->name) + " needs " + rule->value);
      value = std::move(*found);
    }
    rule->keep(options, std::move(value));
  }
  if (options.target && !options.unattended && !unattendedByEnvironment) {
    return refused("--target is for an unattended run (--unattended)");
  }
  return options;
}

std::optional<std::string> environment_refusal() {
  if (!unattended_setting()) {
    return "KORVI_UNATTENDED=" + environment_text("KORVI_UNATTENDED") +
           " is neither yes (1, true, yes, on) nor no (0, false, no, off, empty)";
  }
  if (auto refusal = target_refusal()) return refusal;
  if (auto refusal = output_file_refusal("KORVI_TRANSCRIPT", "transcript")) return refusal;
  if (auto refusal = output_file_refusal("KORVI_LOG", "log")) return refusal;
  if (auto refusal = shared_output_refusal()) return refusal;
  return snapshot_refusal();
}

}  // namespace korvi::platform

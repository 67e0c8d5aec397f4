// The stand-in's own options, read by the process entry before the program's
// entry runs (as a toolkit takes its options off a command line), so that the
// program is handed its program name alone. Each option that changes the run
// has an environment form, which is what the rest of the stand-in reads:
//
//   --unattended         KORVI_UNATTENDED=1   no person: the program's answerer answers
//   --target PATH        KORVI_TARGET=PATH    the unattended run's directory (also --target=PATH)
//   --transcript FILE    KORVI_TRANSCRIPT=FILE  (also --transcript=FILE)
//   --log FILE           KORVI_LOG=FILE       the installation's log for a person, UTF-8
//   --trust FILE         a public key trusted for this run (repeatable; also --trust=FILE)
//   --require-signature  KORVI_REQUIRE_SIGNATURE=1  only a file signed by a trusted key runs
//   --help, --version    answered by the process entry itself
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvi::platform {

enum class EntryRequest {
  Run,      // run the program, with the settings below
  Help,     // print the help text; exit 0
  Version,  // print the version; exit 0
  Refused,  // print `refusal`; exit ENTRY_REFUSED_EXIT
};

inline constexpr int ENTRY_REFUSED_EXIT = 2;
// The installer's own code for a file it cannot read, for one the entry
// already knows it cannot name.
inline constexpr int ENTRY_UNREADABLE_EXIT = 5;

struct EntryOptions {
  EntryRequest request = EntryRequest::Run;
  bool unattended = false;
  std::optional<std::string> target;
  std::optional<std::string> transcript;
  std::optional<std::string> log;
  std::vector<std::string> trust;  // public key files
  bool requireSignature = false;
  std::string refusal;  // Refused: one line naming the argument and pointing to --help
};

// Reads the arguments after the program name, left to right: --help and
// --version answer at once, the first argument not understood refuses, and
// so does an option given twice. --target is refused unless the run is
// unattended (by --unattended or by `unattendedByEnvironment`).
EntryOptions read_entry_options(const std::vector<std::string>& arguments,
                                bool unattendedByEnvironment);

// Why the run cannot start with the environment as it is, in one line; nothing
// when it can. Read before anything else is read or written: a KORVI_UNATTENDED
// that is neither yes nor no, a KORVI_TARGET (in the locale's encoding) with a
// character that code page 850 lacks, a transcript file (KORVI_TRANSCRIPT) or a log
// (KORVI_LOG) that cannot be written or that is another file of the run (the other
// output, the script, the desktop object store), a snapshot folder (KORVI_SNAPSHOT)
// that cannot be made or written.
std::optional<std::string> environment_refusal();

}  // namespace korvi::platform

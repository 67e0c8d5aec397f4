// The installer file check: verifies the program's own file against its
// self-check trailer (marker, CRC-16 of every byte in front of it, covered
// length), and the rule that locates that file from the program name.
#pragma once

#include <cstdio>

#include "core/crc16_paths.h"

namespace korvi {

// Results of check_installer_file; the numbers are part of the contract with
// start-up, which reports only Mismatch to the user.
enum class CheckResult : int {
  Ok = 0,           // the file matches its trailer
  NoName = 1,       // there is no program name
  CannotOpen = 5,   // neither name opens, the name with ".EXE" would not fit,
                    // or there is nothing to check (covered length 0)
  NoMemory = 8,     // the check's working storage cannot be had
  Mismatch = 9999,  // no marker in the last 50 bytes, or CRC or length differ
};

// Size of each of the check's two buffers (one a half of a large file, see
// check_trailer): the reads fill it
// straight from the file (the stream's own buffer is smaller, so it is
// passed by) and it stays in the CPU's second-level cache, so that the CRC
// runs on what the read just brought in, with no second copy.
inline constexpr int CHECK_BUFFER_SIZE = 256 * 1024;

// Where the installer file was found, and under which name.
struct InstallerFileOpening {
  std::FILE* stream = nullptr;  // read-only binary stream, null on failure; the caller closes it
  const char* name = nullptr;  // programName, or targetPath holding it with ".EXE"; null on failure
  CheckResult result =
      CheckResult::CannotOpen;  // Ok when stream is open, else NoName or CannotOpen
};

// The locating rule: the program name as given; if that fails and its
// fourth-last character is not '.', the name with ".EXE" appended, built in
// `targetPath` (TARGET_PATH_SIZE bytes). A name with the suffix that would not
// fit there gives CannotOpen without a second attempt. Start-up calls this
// again to open the file for the run, so both settle on the same name; it must
// clear targetPath afterwards, since the wizard expects it empty.
InstallerFileOpening open_installer_file(const char* programName, char* targetPath);

// The whole check, building the ".EXE" name in `targetPath` when needed.
CheckResult check_installer_file(const char* programName, char* targetPath);
// The same with the CRC on one given path, which must be available; the
// benchmarks and tests run it on each path the CPU has.
CheckResult check_installer_file(const char* programName, char* targetPath, Crc16Path path);

// The check as start-up runs it: the name is built in the shared state
// block's targetPath (in storage of the check's own while no block exists).
CheckResult check_installer_file(const char* programName);

}  // namespace korvi

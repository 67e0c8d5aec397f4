// A whole installation run in this process instead of a new one: the same
// headless backend, script, transcript and faults as run_installer_file, on
// the emulated machine of a TempRoot, through run_installer. The platform
// (window services, transcript, fault counts) is reset before and after, so
// runs may follow one another in one test program. Much faster than a new
// process, which is what suites of hundreds of runs need.
#pragma once

#include <filesystem>

#include "support/installer_session.h"
#include "support/temp_root.h"

namespace korvi_test {

// Runs `installer` (a host path, named to the installer as its program name
// in the path view) and answers its exit code, what it wrote on standard
// error and its transcript. DosExit inside the run ends the run, not the
// test program.
InstallerRun run_installer_in_process(const TempRoot& root, const std::filesystem::path& installer,
                                      const RunSettings& settings);
// The same with the run's files named by `files`.
InstallerRun run_installer_in_process(const TempRoot& root, const std::filesystem::path& installer,
                                      const RunSettings& settings, const RunFiles& files);

// The same run in a child process made by fork, for runs that end the
// process (KORVI_FAIL's kill faults): the answer's `signal` tells how it
// ended. Quicker than starting the real program, which checks its whole
// executable first.
InstallerRun run_installer_in_child(const TempRoot& root, const std::filesystem::path& installer,
                                    const RunSettings& settings);

}  // namespace korvi_test

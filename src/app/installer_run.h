// Start-up and shut-down of the installer, in their fixed order: the shared
// state block, the compressed-input buffer, the window services, the
// installer file check and the corrupt-file box, the installer file opened
// for the run, the wizard dialog; then the manifest, the buffer and the
// window services taken down again. Callable in-process; the process entry
// ends the process with the answer.
#pragma once

namespace korvi {

// Exit codes decided here; otherwise the wizard dialog's result (0, or 2
// when something was not installed) is the exit code.
enum class ExitCode : int {
  Installed = 0,            // the wizard ended cleanly
  StoppedAsCorrupt = 1,     // the check failed and the user pressed OK
  InstallerUnreadable = 5,  // no program name, or the installer file cannot be
                            // opened or holds nothing to check
  NoMemory = 8,             // the compressed-input buffer cannot be allocated
};

inline constexpr const char* CORRUPT_FILE_TEXT =
    "This program file is corrupt, this may be caused by a virus or a download error, Press OK "
    "to stop operations";

// Runs the installer for the program name (argv[0]); answers the exit code.
int run_installer(const char* programName);

}  // namespace korvi

// The installer's process entry: only the program name is used.
#include "app/installer_run.h"
#include "platform/api/doscalls.h"
#include "platform/api/process_entry.h"

int korvi_program_main(int argc, char* argv[]) {
  const char* programName = argc > 0 ? argv[0] : nullptr;
  DosExit(EXIT_PROCESS, static_cast<ULONG>(korvi::run_installer(programName)));
}

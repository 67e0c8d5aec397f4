// The shared state block: the process-wide record that every step of an
// installation uses. Created first thing at start-up and kept until the
// process ends (never released).
#pragma once

#include <cstdio>

#include "core/limits.h"
#include "core/process_records.h"
#include "platform/api/os2def.h"
#include "platform/api/pmstddlg.h"

namespace korvi {

struct SharedState {
  std::FILE* outputFile = nullptr;         // the file being extracted; null when none
  std::FILE* installerFile = nullptr;      // the installer file, read-only, open for the run
  char targetPath[TARGET_PATH_SIZE] = {};  // the target directory; all zero at start
  FILEDLG fileDialog = {};                 // the directory browser's record, filled before each use
  LONG progress = 0;                       // percentage the progress bar draws, 0 to 100
};

}  // namespace korvi

// A run's log (KORVI_LOG, the option --log): a file the program writes for a
// person to keep, in UTF-8. The stand-in knows nothing of the program's
// dialogs: the program supplies the writer, which sees every change of the
// desktop (as a backend's present does, whatever the backend) and the end of
// the process with its exit code.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/api/os2def.h"
#include "platform/backend/window_model.h"

namespace korvi::platform {

class RunLog {
 public:
  virtual ~RunLog() = default;

  // The desktop changed: something was shown.
  virtual void shown(const Desktop& desktop) = 0;

  // The stand-in's signature check of the file, before the program ran:
  // `line` (UTF-8) names the key that signed it.
  virtual void signature(const std::string& line) = 0;

  // An unattended run stops, for `reason` (code page 850), before it ends.
  virtual void stopped(const std::string& reason) = 0;

  // The process ends with `exitCode` (DosExit): the last lines.
  virtual void ended(ULONG exitCode) = 0;
};

// The program's maker of its log writer, on the open file; registered by the
// process entry. Null: the program keeps no log.
using RunLogMaker = std::unique_ptr<RunLog> (*)(std::FILE* file);

void set_run_log_maker(RunLogMaker maker);

// The run's log: the process-wide record, opened (emptied) on first use when
// KORVI_LOG names a file and a maker is registered; else null.
RunLog* run_log();

// Ends the log with `exitCode` and closes its file; the next run_log() opens
// it afresh.
void end_run_log(ULONG exitCode);

}  // namespace korvi::platform

/*
 * Opens the log lazily: the first run_log() call that finds both a maker and a path makes file and
 * writer together, and later calls return that same writer.
 */
#include "platform/backend/run_log.h"

#include <cstdlib>
#include <string>

#include "platform/host/file_closer.h"

namespace korvi::platform {
namespace {

// The process-wide log record: the maker, the open file and its writer.
struct RunLogRecord {
  RunLogMaker maker = nullptr;
  std::unique_ptr<std::FILE, FileCloser> file;
  std::unique_ptr<RunLog> writer;
};

RunLogRecord& record() {
  static RunLogRecord log;
  return log;
}

}  // namespace

void set_run_log_maker(RunLogMaker maker) {
  RunLogRecord& log = record();
  // The writer was made on this file, so it is destroyed before the file closes.
  log.writer.reset();
  log.file.reset();
  log.maker = maker;
}

RunLog* run_log() {
  RunLogRecord& log = record();
  if (log.writer) return log.writer.get();
  const char* path = std::getenv("KORVI_LOG");
  if (log.maker == nullptr || path == nullptr || *path == '\0') return nullptr;
  log.file.reset(std::fopen(path, "w"));
  if (!log.file) return nullptr;
  log.writer = log.maker(log.file.get());
  return log.writer.get();
}

void end_run_log(ULONG exitCode) {
  RunLogRecord& log = record();
  // Asking through run_log() gives even a run that logged nothing before a file with its ending.
  if (RunLog* writer = run_log()) writer->ended(exitCode);
  log.writer.reset();
  log.file.reset();
}

}  // namespace korvi::platform

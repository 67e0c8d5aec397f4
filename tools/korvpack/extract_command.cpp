// korvpack extract: every file of an installer file decoded into a folder.
#include <chrono>
#include <optional>

#include <unistd.h>

#include "korvpack/command_table.h"
#include "korvpack/extractor.h"
#include "korvpack/progress_line.h"
#include "platform/host/host_text.h"

namespace korvpack {

ExitStatus run_extract(const Arguments& arguments, std::ostream& out, std::ostream& err) {
  const std::string& installer = arguments.operands[0];
  const std::string& dir = arguments.operands[1];
  const bool quiet = arguments.has("--quiet");
  std::optional<ProgressLine> progress;
  ExtractOptions options;
  options.quiet = quiet;
  if (!quiet && ::isatty(STDERR_FILENO) == 1) {
    options.onRead = [&](std::uint64_t read, std::uint64_t total, const std::string& name) {
      if (!progress) progress.emplace(err, total, std::chrono::steady_clock::now, "unpacking");
      if (name.empty()) {
        progress->clear();
      } else {
        progress->update(read, name);
      }
    };
  }
  const korvi::Result<ExtractSummary> extracted = extract_installer(installer, dir, out, options);
  if (!extracted) {
    // One line on standard error, as list and check refuse a file.
    err << "korvpack: " << extracted.problem().text() << "\n";
    return ExitStatus::Unusable;
  }
  const ExtractSummary& summary = *extracted;
  if (!quiet) {
    out << summary.written << " files extracted into " << korvi::platform::screen_host_text(dir);
    if (summary.failed > 0) out << ", " << summary.failed << " failed";
    out << "\n";
  }
  // Writing over its own input is an error of the call, not a file that failed.
  if (summary.ownInputs > 0) return ExitStatus::Unusable;
  return summary.failed > 0 ? ExitStatus::Failed : ExitStatus::Ok;
}

}  // namespace korvpack

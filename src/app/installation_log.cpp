#include "app/installation_log.h"

#include <cstring>
#include <string_view>

#include "app/wizard_on_screen.h"
#include "core/shared_state.h"
#include "platform/host/host_text.h"
#include "ui/wizard_dialog.h"

namespace korvi {
namespace {

// The extraction's line for a file written whole: "Copy of N bytes for PATH done."
constexpr std::string_view COPY_OF = "Copy of ";
constexpr std::string_view BYTES_FOR = " bytes for ";
constexpr std::string_view DONE = " done.";
// What the path step's status query appends to the target path.
constexpr std::string_view PROBE_SUFFIX = "\\.";

// "PATH N bytes" of a copy line; empty for any other line.
std::string written_file(std::string_view line) {
  if (!line.starts_with(COPY_OF) || !line.ends_with(DONE)) return {};
  const std::string_view rest =
      line.substr(COPY_OF.size(), line.size() - COPY_OF.size() - DONE.size());
  const std::size_t split = rest.find(BYTES_FOR);
  if (split == std::string_view::npos || split == 0) return {};
  const std::string_view size = rest.substr(0, split);
  if (size.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return std::string(rest.substr(split + BYTES_FOR.size())) + " " + std::string(size) + " bytes";
}

}  // namespace

InstallationLog::InstallationLog(std::FILE* file) : file_(file) {}

void InstallationLog::write(const std::string& line) {
  std::fprintf(file_, "%s\n", platform::log_text(line).c_str());
}

void InstallationLog::shown(const platform::Desktop& desktop) {
  const std::vector<std::string>* lines = message_lines(desktop);
  if (lines == nullptr) return;
  if (lines->size() < written_) written_ = 0;  // the list was emptied
  for (; written_ < lines->size(); ++written_) {
    const std::string& line = (*lines)[written_];
    write(line);
    if (std::string file = written_file(line); !file.empty()) files_.push_back(std::move(file));
  }
  if (wizardState == WizardState::Finished) verdict_ = prompt_text(desktop);
  std::fflush(file_);
}

void InstallationLog::signature(const std::string& line) {
  std::fprintf(file_, "signature: %s\n", line.c_str());  // UTF-8 already
}

void InstallationLog::stopped(const std::string& reason) { stopReason_ = reason; }

void InstallationLog::ended(ULONG exitCode) {
  std::string verdict = verdict_;
  if (verdict.empty()) {
    verdict = "the installation did not finish";
    if (!stopReason_.empty()) verdict += ": " + stopReason_;
  }
  write("verdict: " + verdict);
  if (sharedState != nullptr && sharedState->targetPath[0] != '\0') {
    const char* target = sharedState->targetPath;
    std::string path(target, ::strnlen(target, sizeof sharedState->targetPath));
    // A path refused as a regular file keeps the status query's "." behind
    // its backslash; an edited path never ends so, since the backslash is
    // appended after a final "." too.
    if (path.ends_with(PROBE_SUFFIX)) path.pop_back();
    write("target: " + path);
  }
  for (const std::string& file : files_) write("file: " + file);
  write("exit code: " + std::to_string(exitCode));
  std::fflush(file_);
}

std::unique_ptr<platform::RunLog> make_installation_log(std::FILE* file) {
  return std::make_unique<InstallationLog>(file);
}

}  // namespace korvi

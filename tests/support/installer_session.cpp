#include "support/installer_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/transcript.h"
#include "support/scoped_env.h"

extern char** environ;

namespace korvi_test {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TranscriptFields split_line(const std::string& line) {
  TranscriptFields fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    const std::string raw = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    fields.push_back(transcript_unescape(raw).value_or(raw));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

int spawn_and_wait(const fs::path& program, const fs::path& errorFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string name = program.string();
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + name);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

}  // namespace

std::vector<TranscriptFields> read_transcript(const fs::path& file) {
  std::vector<TranscriptFields> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(split_line(line));
  return lines;
}

std::vector<TranscriptFields> InstallerRun::lines_of(const std::string& kind) const {
  std::vector<TranscriptFields> found;
  for (const TranscriptFields& line : transcript) {
    if (!line.empty() && line[0] == kind) found.push_back(line);
  }
  return found;
}

std::vector<std::string> InstallerRun::list_lines(int dialog, int item) const {
  std::vector<std::string> found;
  for (const TranscriptFields& line : lines_of("list")) {
    if (line.size() >= 4 && line[1] == std::to_string(dialog) && line[2] == std::to_string(item)) {
      found.push_back(line[3]);
    }
  }
  return found;
}

std::vector<std::string> InstallerRun::texts_of(int dialog, int item) const {
  std::vector<std::string> found;
  for (const TranscriptFields& line : lines_of("text")) {
    if (line.size() >= 4 && line[1] == std::to_string(dialog) && line[2] == std::to_string(item)) {
      found.push_back(line[3]);
    }
  }
  return found;
}

std::vector<long> InstallerRun::bar_ends() const {
  std::vector<long> ends;
  for (const TranscriptFields& line : lines_of("box")) {
    if (line.size() >= 7 && line[5] == "CLR_GREEN" && line[6] == "fill") ends.push_back(std::stol(line[3]));
  }
  return ends;
}

InstallerRun run_installer_file(const TempRoot& root, const fs::path& installer,
                                const RunSettings& settings) {
  const fs::path script = root.path() / "run.script";
  const fs::path transcript = root.path() / "run.transcript";
  const fs::path errors = root.path() / "run.stderr";
  root.write_file(script, settings.script);
  fs::remove(transcript);
  ScopedEnv ui("KORVI_UI", "headless");
  ScopedEnv scriptEnv("KORVI_SCRIPT", script.string());
  ScopedEnv transcriptEnv("KORVI_TRANSCRIPT", transcript.string());
  ScopedEnv fail("KORVI_FAIL", settings.fail.empty() ? std::nullopt : std::optional<std::string>(settings.fail));
  InstallerRun run;
  const int status = spawn_and_wait(installer, errors);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.errors = read_all(errors);
  run.transcript = read_transcript(transcript);
  return run;
}

long wizard_bar_end(long percent) {
  constexpr long width = 448;
  constexpr long border = 4;
  return border + 6 + (width - (2 * border + 11)) * percent / 100;
}

}  // namespace korvi_test

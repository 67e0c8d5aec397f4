#include "e2e/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace korvi_test {
namespace {

constexpr auto POLL_INTERVAL = std::chrono::milliseconds(50);

enum class Output { Captured, Discarded };

// Runs a program with arguments (no shell), answers what it printed. The
// command that starts a tmux server must not capture: the server lives on
// with the pipe open, so reading would never end.
std::string run_program(const std::vector<std::string>& args, int* status = nullptr,
                        Output mode = Output::Captured) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (mode == Output::Captured) {
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
      output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  int waitStatus = -1;
  if (spawned == 0) ::waitpid(pid, &waitStatus, 0);
  if (status) *status = spawned == 0 ? waitStatus : -1;
  return output;
}

// A socket file of the test's own in the temporary folder, removed at the end.
std::string unique_socket() {
  static std::atomic<int> counter{0};
  const std::string name =
      "korvi-tmux-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return (std::filesystem::temp_directory_path() / name).string();
}

// Asks `done` every poll interval until it answers true or `limit` has passed.
template <typename Condition>
bool poll_until(Condition done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  do {
    if (done()) return true;
    std::this_thread::sleep_for(POLL_INTERVAL);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

}  // namespace

bool TmuxSession::available() {
  int status = -1;
  run_program({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::string& shellCommand, int columns, int rows)
    : socket_(unique_socket()) {
  int status = -1;
  run_program({"tmux", "-S", socket_, "-f", "/dev/null", "new-session", "-d", "-x",
               std::to_string(columns), "-y", std::to_string(rows), "/bin/sh", "-c", shellCommand},
              &status, Output::Discarded);
  if (status != 0) throw std::runtime_error("tmux cannot start a session");
  // The pane keeps its last screen when the command ends, for the checks.
  tmux({"set-option", "-g", "remain-on-exit", "on"});
}

TmuxSession::~TmuxSession() {
  tmux({"kill-server"});
  std::error_code ignored;
  std::filesystem::remove(socket_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> all = {"tmux", "-S", socket_, "-f", "/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  return run_program(all);
}

void TmuxSession::send_keys(const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    tmux({"send-keys", key});
    // One key at a time, as a person types: Esc-prefixed keys stay apart.
    std::this_thread::sleep_for(POLL_INTERVAL);
  }
}

void TmuxSession::click(int column, int row) {
  // The classic mouse report: Esc [ M, then button, column and row, each plus 32 (counted from 1).
  constexpr int OFFSET = 32;
  constexpr int PRESS_LEFT = 0;
  constexpr int RELEASE = 3;
  for (int button : {PRESS_LEFT, RELEASE}) {
    const std::string report = std::string("\x1b[M") + static_cast<char>(OFFSET + button) +
                               static_cast<char>(OFFSET + 1 + column) +
                               static_cast<char>(OFFSET + 1 + row);
    tmux({"send-keys", "-l", report});
  }
  std::this_thread::sleep_for(POLL_INTERVAL);
}

std::string TmuxSession::screen() const { return tmux({"capture-pane", "-p"}); }

std::string TmuxSession::screen_with_attributes() const {
  return tmux({"capture-pane", "-p", "-e"});
}

bool TmuxSession::wait_for(const std::string& text, std::chrono::milliseconds limit) const {
  return poll_until([&] { return screen().find(text) != std::string::npos; }, limit);
}

bool TmuxSession::wait_for_gone(const std::string& text, std::chrono::milliseconds limit) const {
  return poll_until([&] { return screen().find(text) == std::string::npos; }, limit);
}

void TmuxSession::resize(int columns, int rows) {
  tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace korvi_test

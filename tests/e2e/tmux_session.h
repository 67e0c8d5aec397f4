// A terminal for a test: a tmux server of its own (a socket file of its own, no user
// configuration) with one detached session of a fixed size that runs a
// command, keys sent to it, and its screen read as text. Works without a
// terminal of the test's own (CI, root). The server is killed at the end.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "support/shell_quote.h"

namespace korvi_test {

class TmuxSession {
 public:
  // Runs `shellCommand` through /bin/sh in a window of `columns` by `rows`.
  TmuxSession(const std::string& shellCommand, int columns = 100, int rows = 40);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // tmux key names ("Tab", "Enter", "M-n", "C-c", "BTab") or literal text.
  void send_keys(const std::vector<std::string>& keys);
  // A left click on cell (column, row), counted from 0, as a terminal in
  // mouse mode reports it (press, then release; columns and rows below 223).
  void click(int column, int row);
  // The visible screen, one line per row, blanks at the ends dropped by tmux.
  std::string screen() const;
  // The same with the terminal's attribute and colour sequences (SGR) in it.
  std::string screen_with_attributes() const;
  // Polls the screen until it holds `text`; false when `limit` passes first.
  bool wait_for(const std::string& text,
                std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  // Polls until the screen no longer holds `text`.
  bool wait_for_gone(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
  void resize(int columns, int rows);

  static bool available();

 private:
  std::string tmux(const std::vector<std::string>& args) const;
  std::string socket_;
};

}  // namespace korvi_test

// The terminal's lifetime: curses mode from construction to restore(), and
// the guarantee that the terminal is left usable however the process ends.
//
// - normal end and DosExit: the destructor or restore() (idempotent);
// - exit() without either: an atexit hook;
// - SIGINT (Ctrl+C), SIGTERM, SIGHUP (the terminal was closed), SIGQUIT:
//   a handler that only restores the terminal, puts the default action back
//   and raises the signal again, so the process ends as the signal says.
// Only one session exists at a time; the handlers reach it through one
// process-wide flag.
#pragma once

#include <memory>
#include <string>

#include "platform/host/problem.h"

namespace korvi::platform::tui {

class TerminalSession {
 public:
  // Curses on standard input and output; the problem, saying which, when
  // there is no usable terminal (no TERM, an unknown terminal type), so the
  // caller can fall back or name it.
  static korvi::Result<std::unique_ptr<TerminalSession>> open();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void restore();
  bool active() const { return active_; }
  // The terminal can show colours (at least the eight base colours).
  bool colours() const { return colours_; }
  // Bright colours exist as colours of their own (16 or more).
  bool bright_colours() const { return brightColours_; }
  // The terminal can show text dim (half bright).
  bool dims() const { return dims_; }

 private:
  TerminalSession() = default;
  korvi::Problem start();
  void* screen_ = nullptr;  // curses' SCREEN
  bool active_ = false;
  bool colours_ = false;
  bool brightColours_ = false;
  bool dims_ = false;
};

}  // namespace korvi::platform::tui

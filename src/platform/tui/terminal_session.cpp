#include "platform/tui/terminal_session.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <optional>

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

namespace korvi::platform::tui {
namespace {

// Set while curses owns the terminal; read by the signal handler and the
// atexit hook. The one process-wide record of this file.
volatile std::sig_atomic_t g_cursesActive = 0;

constexpr int RESTORED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// How long curses waits after Esc for the rest of a key sequence (Alt+key).
constexpr int ESCAPE_DELAY_MS = 40;
constexpr int BRIGHT_COLOUR_COUNT = 16;

void restore_terminal() {
  if (g_cursesActive == 0) return;
  g_cursesActive = 0;
  endwin();
}

extern "C" void restore_and_reraise(int signalNumber) {
  restore_terminal();
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

extern "C" void restore_at_exit() { restore_terminal(); }

void install_handlers() {
  static bool atexitRegistered = false;
  if (!atexitRegistered) atexitRegistered = std::atexit(restore_at_exit) == 0;
  for (int signalNumber : RESTORED_SIGNALS) std::signal(signalNumber, restore_and_reraise);
}

std::string terminal_type() {
  const char* type = std::getenv("TERM");
  return type != nullptr ? type : "";
}

bool addresses_cursor() {
  char capability[] = "cup";
  const char* move = tigetstr(capability);
  return move != nullptr && move != reinterpret_cast<char*>(-1);
}

void remove_handlers() {
  for (int signalNumber : RESTORED_SIGNALS) std::signal(signalNumber, SIG_DFL);
}

// Why the terminal cannot show a dialog, found before anything is written to
// it: the terminal type is looked up alone (setupterm writes nothing), and
// both ends must be terminals, or the drawing would go into a file or a pipe.
std::optional<std::string> unusable_terminal() {
  const std::string type = terminal_type();
  if (type.empty()) return "TERM is not set";
  int error = 0;
  if (setupterm(type.c_str(), STDOUT_FILENO, &error) != OK)
    return "the terminal type " + type + " is unknown";
  const bool placesCursor = addresses_cursor();
  del_curterm(cur_term);
  // A terminal that cannot place the cursor (TERM=dumb) cannot show a dialog.
  if (!placesCursor) return "the terminal type " + type + " cannot place the cursor";
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1)
    return "standard input and output are not both a terminal";
  return std::nullopt;
}

}  // namespace

korvi::Result<std::unique_ptr<TerminalSession>> TerminalSession::open() {
  std::unique_ptr<TerminalSession> session(new TerminalSession());
  if (korvi::Problem problem = session->start()) return problem;
  return session;
}

korvi::Problem TerminalSession::start() {
  if (auto problem = unusable_terminal()) return *problem;
  // The C library converts the cells' characters to the terminal's encoding.
  std::setlocale(LC_ALL, "");
  // newterm, unlike initscr, answers null instead of ending the process.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return "the terminal type " + terminal_type() + " is unknown";
  screen_ = screen;
  set_term(screen);
  set_escdelay(ESCAPE_DELAY_MS);
  g_cursesActive = 1;
  active_ = true;
  install_handlers();
  cbreak();  // Ctrl+C stays a signal
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  mousemask(ALL_MOUSE_EVENTS, nullptr);
  mouseinterval(0);
  dims_ = (termattrs() & A_DIM) != 0;
  if (has_colors()) {
    start_color();
    colours_ = true;
    brightColours_ = COLORS >= BRIGHT_COLOUR_COUNT;
  }
  return {};
}

TerminalSession::~TerminalSession() { restore(); }

void TerminalSession::restore() {
  if (!active_) return;
  active_ = false;
  restore_terminal();
  remove_handlers();
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
}

}  // namespace korvi::platform::tui

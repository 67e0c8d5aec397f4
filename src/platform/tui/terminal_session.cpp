#include "platform/tui/terminal_session.h"

#include <clocale>
#include <csignal>
#include <cstdlib>

#define NCURSES_WIDECHAR 1
#include <curses.h>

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

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::open(std::string& why) {
  std::unique_ptr<TerminalSession> session(new TerminalSession());
  if (!session->start(why)) return nullptr;
  return session;
}

bool TerminalSession::start(std::string& why) {
  // The C library converts the cells' characters to the terminal's encoding.
  std::setlocale(LC_ALL, "");
  // newterm, unlike initscr, answers null instead of ending the process.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    why = terminal_type().empty() ? "TERM is not set"
                                  : "the terminal type " + terminal_type() + " is unknown";
    return false;
  }
  if (!addresses_cursor()) {
    why = "the terminal type " + terminal_type() + " cannot place the cursor";
    // A terminal that cannot place the cursor (TERM=dumb) cannot show a dialog.
    endwin();
    delscreen(screen);
    return false;
  }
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
  return true;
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

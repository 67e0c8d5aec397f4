// Puts a composed screen of cells on the terminal: characters through the
// locale (ASCII stand-ins where the terminal's encoding lacks one), colours
// as colour pairs made on first use, or a monochrome picture without colours.
#pragma once

#include <map>
#include <optional>
#include <utility>

#include "platform/presentation/screen_layout.h"
#include "platform/tui/cell_canvas.h"
#include "platform/tui/terminal_session.h"

namespace korvi::platform::tui {

class TerminalScreen {
 public:
  explicit TerminalScreen(const TerminalSession& session) : session_(session) {}

  int columns() const;
  int rows() const;
  // `caret`: where the terminal's cursor stands (an entry field being edited);
  // hidden when none.
  void show(const CellCanvas& screen, std::optional<ScreenPoint> caret);
  void bell();
  // The next show() draws every cell again (Ctrl+L, a resized terminal).
  void invalidate();

 private:
  int pair_for(int foreground, int background);
  const TerminalSession& session_;
  std::map<std::pair<int, int>, int> pairs_;
};

}  // namespace korvi::platform::tui

/*
 * Works out from plain counts which line a list or menu shows first and how many rows it gets,
 * keeping no state of its own.
 */
#include "platform/presentation/scroll_position.h"

namespace korvi::platform {

std::size_t last_top_line(std::size_t lines, int rows) {
  const auto shown = static_cast<std::size_t>(std::max(rows, 1));
  // Compared before subtracting because std::size_t would wrap: 10 lines in 4 rows give 6, 3 lines
  // give 0.
  return lines > shown ? lines - shown : 0;
}

std::size_t clamp_top_line(std::size_t top, std::size_t lines, int rows) {
  return std::min(top, last_top_line(lines, rows));
}

void follow_program_top(std::size_t programTop, std::size_t& seen, std::size_t& top) {
  if (seen == programTop) return;
  seen = programTop;
  top = programTop;
}

int menu_rows(std::size_t lines, int fit) {
  return std::min(static_cast<int>(lines), std::max(fit, 1));
}

std::size_t first_shown_line(std::size_t selected, std::size_t shown) {
  return selected >= shown ? selected - shown + 1 : 0;
}

}  // namespace korvi::platform

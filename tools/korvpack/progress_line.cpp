/*
 * Keeps one terminal line current by returning to its start with '\r' and printing over what is
 * there. update() drops calls that come too soon, then builds the text and records its length in
 * shown_. The next update() pads up to that length and clear() blanks exactly that many
 * characters, so both rely on nothing else writing to the line in between.
 */
#include "korvpack/progress_line.h"

#include <cstdio>

namespace korvpack {

namespace {

constexpr std::uint64_t MEGABYTE = 1000 * 1000;
constexpr std::uint64_t KILOBYTE = 1000;
// A file name longer than this is cut, so that the line fits a terminal.
constexpr std::size_t MAX_SHOWN_NAME = 24;

double seconds_between(std::chrono::steady_clock::time_point from,
                       std::chrono::steady_clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

std::string byte_size(std::uint64_t bytes) {
  char text[32];
  if (bytes >= MEGABYTE) {
    std::snprintf(text, sizeof text, "%.1f MB",
                  static_cast<double>(bytes) / static_cast<double>(MEGABYTE));
  } else if (bytes >= KILOBYTE) {
    std::snprintf(text, sizeof text, "%.1f kB",
                  static_cast<double>(bytes) / static_cast<double>(KILOBYTE));
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  }
  return text;
}

// start_ calls clock_, so clock_ has to stay declared before it in the class. last_ begins at
// start_, which means a run shorter than UPDATE_INTERVAL never shows a line.
ProgressLine::ProgressLine(std::ostream& out, std::uint64_t total, Clock clock, std::string verb)
    : out_(out),
      total_(total),
      verb_(std::move(verb)),
      clock_(std::move(clock)),
      start_(clock_()),
      last_(start_) {}

void ProgressLine::update(std::uint64_t read, const std::string& file) {
  const auto now = clock_();
  if (now - last_ < UPDATE_INTERVAL) return;
  last_ = now;
  const double elapsed = seconds_between(start_, now);
  // The average since construction, not the current speed; zero elapsed time gives 0 instead of a
  // division by zero.
  const auto rate =
      static_cast<std::uint64_t>(elapsed > 0 ? static_cast<double>(read) / elapsed : 0);
  std::string line = verb_;
  line += ' ';
  line += byte_size(read) + " of " + byte_size(total_) + ", " + byte_size(rate) + "/s, " +
          (file.size() > MAX_SHOWN_NAME ? file.substr(0, MAX_SHOWN_NAME) : file);
  // Taken before the padding, so shown_ counts text only: after 60 characters, a line of 50 gets
  // 10 blanks and shown_ becomes 50.
  const std::size_t length = line.size();
  // Blanks over what a longer line before left.
  if (length < shown_) line.append(shown_ - length, ' ');
  out_ << '\r' << line << std::flush;
  shown_ = length;
}

void ProgressLine::clear() {
  if (shown_ == 0) return;
  out_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
  shown_ = 0;
}

}  // namespace korvpack

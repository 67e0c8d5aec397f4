// Progress of a long build on a terminal: one line, bytes read of bytes in
// all, the rate and the file being packed, rewritten a few times a second
// and cleared at the end, so that the summary line stands alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace korvpack {

class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `total` bytes will be read; the line, starting with `verb`, goes to
  // `out` (a terminal).
  ProgressLine(std::ostream& out, std::uint64_t total, Clock clock = std::chrono::steady_clock::now,
               std::string verb = "packing");

  // `read` bytes read so far, now of `file`; the line is rewritten when
  // UPDATE_INTERVAL has passed since it last was.
  void update(std::uint64_t read, const std::string& file);

  // Clears the line, if one was written.
  void clear();

  static constexpr std::chrono::milliseconds UPDATE_INTERVAL{250};

 private:
  std::ostream& out_;
  std::uint64_t total_;
  std::string verb_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  std::size_t shown_ = 0;  // characters of the line on the screen
};

// "12.3 MB" for a byte count (decimal units, as a rate reads them).
std::string byte_size(std::uint64_t bytes);

}  // namespace korvpack

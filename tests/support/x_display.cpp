/*
 * Starts a private X server and background programs with fork and exec, and turns an xwd dump of
 * the root window into a Framebuffer. The XDisplay constructor blocks until the server has written
 * its display number to a pipe; that number becomes name_, which run() puts in front of its
 * commands. screen() feeds the output of such a command to parse_xwd. The destructors end and reap
 * whatever process is still recorded.
 */
#include "support/x_display.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvi_test {
namespace {

using korvi::platform::render::Framebuffer;
using korvi::platform::render::Rgb;

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

}  // namespace

std::optional<Framebuffer> parse_xwd(const std::string& bytes) {
  constexpr std::size_t HEADER_FIELDS = 25, COLOUR_ENTRY = 12;
  // 25 fields of 4 bytes make 100 bytes; the highest field read below is 19, so this check covers
  // every header read.
  if (bytes.size() < HEADER_FIELDS * 4) return std::nullopt;
  auto field = [&](std::size_t i) { return big_endian(bytes, i * 4); };
  const std::uint32_t headerSize = field(0), width = field(4), height = field(5),
                      byteOrder = field(7);
  const std::uint32_t bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
  if (bitsPerPixel != 24 && bitsPerPixel != 32) return std::nullopt;
  // The pixels follow the header and the colour table: a 107-byte header with 256 colours puts
  // them at 107 + 3072 = 3179.
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * COLOUR_ENTRY;
  if (bytes.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
  Framebuffer picture(static_cast<int>(width), static_cast<int>(height));
  const std::size_t step = bitsPerPixel / 8;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are bytesPerLine apart, which may be more than width * step: at 24 bits with 12 bytes
      // a line, pixel (1, 2) lies at start + 24 + 3.
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * step;
      // Going through unsigned char keeps a byte of 0x80 or more from sign-extending into the
      // other colours.
      const auto b = [&](std::size_t i) {
        return static_cast<Rgb>(static_cast<unsigned char>(bytes[at + i]));
      };
      // LSBFirst: blue, green, red; MSBFirst the other way round.
      const Rgb pixel = byteOrder == 0 ? (b(2) << 16 | b(1) << 8 | b(0))
                                       : (step == 4 ? (b(1) << 16 | b(2) << 8 | b(3))
                                                    : (b(0) << 16 | b(1) << 8 | b(2)));
      picture.set(static_cast<int>(x), static_cast<int>(y), pixel);
    }
  return picture;
}

XDisplay::XDisplay() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(pipeEnds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    const std::string fd = std::to_string(pipeEnds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its own write end, or the read below would never see end of file when
  // Xvfb ends without writing a number.
  close(pipeEnds[1]);
  if (server_ < 0) {
    close(pipeEnds[0]);
    return;
  }
  std::string number;
  char c = 0;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeEnds[0]);
  if (!number.empty()) name_ = ":" + number;
}

XDisplay::~XDisplay() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::string XDisplay::run(const std::string& command) const {
  const std::string full = "DISPLAY=" + name_ + " " + command;
  std::string output;
  if (FILE* pipe = popen(full.c_str(), "r")) {
    std::array<char, 4096> buffer;
    std::size_t got;
    // Appending by count keeps the zero bytes of a binary xwd dump.
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      output.append(buffer.data(), got);
    pclose(pipe);
  }
  return output;
}

std::optional<Framebuffer> XDisplay::screen() const { return parse_xwd(run("xwd -root -silent")); }

Child::Child(const std::string& program, const std::vector<std::string>& environment,
             const std::string& errors) {
  pid_ = fork();
  if (pid_ == 0) {
    // putenv keeps the pointer it is given, hence the copy; it only has to last until execl.
    for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    const int quiet = open("/dev/null", O_RDONLY);
    dup2(quiet, STDIN_FILENO);
    const int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(errorFile, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

Child::~Child() {
  // wait() sets pid_ to -1 once the child is reaped, so a process id that may have been reused is
  // not signalled.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Polls every 50 ms. A child ended by a signal gives -1; after a timeout pid_ is kept, so a
// further wait() or the destructor can still reach it.
std::optional<int> Child::wait(int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

}  // namespace korvi_test

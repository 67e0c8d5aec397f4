// A private X server for one test: Xvfb on a free display (-displayfd), a
// child program started with a chosen environment, and the screen read back
// with xwd.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/render/framebuffer.h"

namespace korvi_test {

class XDisplay {
 public:
  XDisplay();  // starts Xvfb 1280x1024x24; ok() says whether it runs
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  // Runs a shell command with DISPLAY set and answers its standard output.
  std::string run(const std::string& command) const;
  // The whole screen (xwd -root).
  std::optional<korvi::platform::render::Framebuffer> screen() const;

 private:
  pid_t server_ = -1;
  std::string name_;
};

// A program started in the background; its exit status is waited for.
class Child {
 public:
  // `environment`: NAME=VALUE entries added to this process's own; standard
  // error goes to the file `errors`.
  Child(const std::string& program, const std::vector<std::string>& environment,
        const std::string& errors);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // The exit code, or nothing when it did not end within `seconds` (it is then killed).
  std::optional<int> wait(int seconds);
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// An XWD file (ZPixmap, 24 or 32 bits a pixel) as RGB pixels.
std::optional<korvi::platform::render::Framebuffer> parse_xwd(const std::string& bytes);

}  // namespace korvi_test

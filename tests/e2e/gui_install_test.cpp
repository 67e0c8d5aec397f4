// The graphical backend on a real X server of the test's own: an installer
// run with KORVI_UI=gui, driven with xdotool (keys and clicks), its screen
// read with xwd; and the fallbacks when no window can open.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <signal.h>

#include <gtest/gtest.h>

#include "support/installer_session.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"
#include "support/tool_product.h"
#include "support/x_display.h"

namespace korvi_test {
namespace {

namespace fs = std::filesystem;
using korvi::platform::render::Framebuffer;
using korvi::platform::render::Rgb;

// The emulated screen (1024 by 768, scale 1) and the wizard on it, centred:
// its top left corner at (288, 228) in rows from the top, 448 by 312.
constexpr int WIZARD_LEFT = 288, WIZARD_TOP = 228, WIZARD_HEIGHT = 312;
constexpr Rgb GREEN = 0x00ff00;

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GuiInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x_.ok()) GTEST_SKIP() << "Xvfb cannot start here";
    std::string licence;
    for (int i = 1; i <= 30; ++i) licence += "Licence line " + std::to_string(i) + "\r\n";
    installer_ = pack_installer(root_, one_file_tool(licence));
  }

  std::vector<std::string> environment() const {
    // In a sanitizer build, no leak check at the installer's exit: SDL loads
    // and unloads libraries of its own (X11, D-Bus) whose memory cannot be
    // told apart from ours; the dummy-driver tests check the backend's own.
    return {
        "KORVI_UI=gui",  "DISPLAY=" + x_.name(),  "KORVI_ROOT=" + root_.path().string(),
        "KORVI_SCALE=1", "KORVI_SCREEN=1024x768", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
  }

  // The run's window, once it is shown (it opens hidden, until its first frame).
  bool find_window(const Child& run) {
    window_ = x_.run("timeout 20 xdotool search --sync --onlyvisible --pid " +
                     std::to_string(run.pid()) + " | head -1");
    while (!window_.empty() && window_.back() == '\n') window_.pop_back();
    return !window_.empty();
  }

  // The host window's top left corner on the X screen.
  std::pair<int, int> window_origin() const {
    const std::string geometry = x_.run("xdotool getwindowgeometry " + window_);
    int x = 0, y = 0;
    const auto at = geometry.find("Position: ");
    if (at != std::string::npos) std::sscanf(geometry.c_str() + at, "Position: %d,%d", &x, &y);
    return {x, y};
  }

  // Emulated screen pixel (x, y), rows from the top, on the X screen.
  std::pair<int, int> on_x(int x, int y) const { return {origin_.first + x, origin_.second + y}; }

  // Wizard window pixel (x, y), origin at its lower left.
  Rgb wizard_pixel(const Framebuffer& screen, int x, int y) const {
    const auto [sx, sy] = on_x(WIZARD_LEFT + x, WIZARD_TOP + WIZARD_HEIGHT - 1 - y);
    return screen.at(sx, sy);
  }

  void click(int x, int y) const {
    const auto [sx, sy] = on_x(x, y);
    x_.run("xdotool mousemove " + std::to_string(sx) + " " + std::to_string(sy) + " click 1");
    settle();
  }
  void key(const std::string& keys) const {
    x_.run("xdotool key --delay 30 " + keys);
    settle();
  }
  void type(const std::string& text) const {
    x_.run("xdotool type --delay 30 '" + text + "'");
    settle();
  }
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

  // Waits up to `seconds` for the screen to show what `wanted` looks for.
  // Finds the run's window and its place (focused where the test types into
  // it) and waits for the licence: the groove's white line and the 10 percent
  // bar.
  enum class Focus { Take, Leave };
  void open_at_licence(const Child& run, const fs::path& errors, Focus focus) {
    ASSERT_TRUE(find_window(run)) << read_text(errors);
    if (focus == Focus::Take) x_.run("xdotool windowfocus --sync " + window_);
    origin_ = window_origin();
    ASSERT_TRUE(
        wait_for([&](const Framebuffer& s) { return wizard_pixel(s, 52, 50) == GREEN; }, 10));
  }

  bool wait_for(const std::function<bool(const Framebuffer&)>& wanted, int seconds) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (auto screen = x_.screen(); screen && wanted(*screen)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  XDisplay x_;
  TempRoot root_;
  fs::path installer_;
  std::string window_;
  std::pair<int, int> origin_;
};

TEST_F(GuiInstall, KeysAndClicksInstallAndTheBarEndsAtItsLastPixel) {
  const fs::path errors = root_.path() / "errors.txt";
  Child run(installer_.string(), environment(), errors.string());
  ASSERT_NO_FATAL_FAILURE(open_at_licence(run, errors, Focus::Take));

  // The list's down arrow scrolls the licence by one line.
  click(WIZARD_LEFT + 426, WIZARD_TOP + 160);
  key("alt+n");                                // accept the licence
  click(WIZARD_LEFT + 278, WIZARD_TOP + 283);  // Next>>: the target step
  // A click into the path field, the old text deleted, a new one typed.
  click(WIZARD_LEFT + 166, WIZARD_TOP + 224);
  key("End " + [] {
    std::string keys;
    for (int i = 0; i < 20; ++i) keys += "BackSpace ";
    return keys;
  }());
  type("C:\\TOOLS\\KIT");
  click(WIZARD_LEFT + 278, WIZARD_TOP + 283);  // Next>>: asks to create the directory
  key("Tab Return");                           // from No to Yes, pushed
  click(WIZARD_LEFT + 278, WIZARD_TOP + 283);  // Next>>: installs
  ASSERT_TRUE(wait_for([&](const Framebuffer& s) { return wizard_pixel(s, 439, 50) == GREEN; }, 20))
      << read_text(errors);
  const auto done = x_.screen();
  ASSERT_TRUE(done);
  EXPECT_EQ(wizard_pixel(*done, 439, 62), GREEN);
  EXPECT_EQ(wizard_pixel(*done, 10, 45), GREEN);
  EXPECT_NE(wizard_pixel(*done, 440, 50), GREEN);
  EXPECT_NE(wizard_pixel(*done, 439, 63), GREEN);
  EXPECT_EQ(wizard_pixel(*done, 200, 44), 0xffffffu);

  // Minimized, the wizard leaves the bar's place to the desktop; Enter restores it.
  click(WIZARD_LEFT + 434, WIZARD_TOP + 10);
  ASSERT_TRUE(
      wait_for([&](const Framebuffer& s) { return wizard_pixel(s, 200, 50) == 0x008080u; }, 5));
  key("Return");
  ASSERT_TRUE(wait_for([&](const Framebuffer& s) { return wizard_pixel(s, 439, 50) == GREEN; }, 5));
  click(WIZARD_LEFT + 278, WIZARD_TOP + 283);  // END
  const auto code = run.wait(20);
  ASSERT_TRUE(code) << read_text(errors);
  EXPECT_EQ(*code, 0) << read_text(errors);
  EXPECT_EQ(read_text(root_.drive('C') / "TOOLS" / "KIT" / "TOOL.EXE"), "tool");
}

// A window is a picture put on the screen: SDL's software renderer draws it
// (OpenGL would map Mesa's LLVM into the process for nothing), and what the
// libraries we load have to say (ALSA on a machine without a sound card, at
// the first beep) does not reach standard error.
TEST_F(GuiInstall, TheWindowNeedsNoOpenGlAndItsLibrariesSayNothing) {
  const fs::path errors = root_.path() / "errors.txt";
  Child run(installer_.string(), environment(), errors.string());
  ASSERT_NO_FATAL_FAILURE(open_at_licence(run, errors, Focus::Take));
  key("alt+z");  // no such mnemonic: the refusal's beep
  const std::string maps = read_text("/proc/" + std::to_string(run.pid()) + "/maps");
  ASSERT_FALSE(maps.empty());
  EXPECT_EQ(maps.find("libLLVM"), std::string::npos);
  EXPECT_EQ(maps.find("_dri.so"), std::string::npos);
  EXPECT_EQ(read_text(errors), "");
}

// A kill or Ctrl+C in the shell that started a window run ends it, as it
// ends a terminal run: no quit question opens in its place.
TEST_F(GuiInstall, TermIntAndHupEndTheRun) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    const fs::path errors = root_.path() / "errors.txt";
    Child run(installer_.string(), environment(), errors.string());
    ASSERT_NO_FATAL_FAILURE(open_at_licence(run, errors, Focus::Leave));
    ASSERT_EQ(kill(run.pid(), signal), 0);
    EXPECT_EQ(run.wait(5), std::optional<int>(-1)) << "ended by the signal";
  }
}

// The host window is named for what it installs, and the dialog's caption.
// Taken away from outside (destroyed by another client), it ends the run as
// a terminal that goes away does: one line and the exit code of an ended
// input, not an X error and the damaged-file box's exit code. OpenGL asked
// for makes SDL replace the first X window with another: that one is not
// taken for gone.
TEST_F(GuiInstall, TheWindowIsNamedForTheProductAndItsDestructionEndsTheRunInOneLine) {
  for (const char* renderer : {"software", "opengl"}) {
    SCOPED_TRACE(renderer);
    const fs::path errors = root_.path() / "errors.txt";
    std::vector<std::string> env = environment();
    env.push_back(std::string("SDL_RENDER_DRIVER=") + renderer);
    Child run(installer_.string(), env, errors.string());
    ASSERT_NO_FATAL_FAILURE(open_at_licence(run, errors, Focus::Leave));
    EXPECT_EQ(x_.run("xdotool getwindowname " + window_), "Tool - KORVI Installer\n");
    EXPECT_EQ(run.wait(1), std::nullopt) << read_text(errors);
    x_.run("xdotool windowclose " + window_ + " 2>/dev/null");
    EXPECT_EQ(run.wait(10), std::optional<int>(255));
    EXPECT_EQ(read_text(errors), "korvinst: the window's input has ended\n");
  }
}

// Alt+F4 (the host's close where no window manager takes it) on the quit
// question, a box without Cancel: refused with the beep, the box waits on;
// No goes back to the wizard, and the run ends only when Yes is pressed.
TEST_F(GuiInstall, AHostCloseOnABoxWithoutCancelIsRefusedAndTheRunGoesOn) {
  const fs::path errors = root_.path() / "errors.txt";
  Child run(installer_.string(), environment(), errors.string());
  ASSERT_NO_FATAL_FAILURE(open_at_licence(run, errors, Focus::Take));
  key("Escape alt+F4");
  EXPECT_EQ(run.wait(1), std::nullopt) << read_text(errors);
  key("n Escape y");
  EXPECT_EQ(run.wait(10), std::optional<int>(0)) << read_text(errors);
  EXPECT_EQ(read_text(errors), "");
}

// Where SDL2 cannot be loaded, a display set changes nothing but one line.
TEST(GuiFallback, WithoutTheLibraryOneLineThenTodaysRule) {
  TempRoot root;
  const fs::path installer = pack_installer(root, one_file_tool());
  const fs::path script = root.write_file(
      root.path() / "install.script",
      "press Next>>\npress Next>>\npress Next>>\npress Yes\npress Next>>\npress END\n");
  const fs::path errors = root.path() / "errors.txt";
  struct Case {
    const char* ui;
    int code;
    const char* line;
  };
  for (const Case c :
       {Case{"", 0,
             "korvinst: no window can open (cannot load /nonexistent/libSDL2.so); not using a "
             "window\n"},
        Case{"gui", 255, "korvinst: no window can open (cannot load /nonexistent/libSDL2.so)\n"}}) {
    SCOPED_TRACE(c.ui);
    std::vector<std::string> env = {"KORVI_SDL_LIBRARY=/nonexistent/libSDL2.so", "DISPLAY=:99",
                                    "KORVI_ROOT=" + root.path().string(),
                                    "KORVI_SCRIPT=" + script.string()};
    ScopedEnv ui("KORVI_UI", *c.ui ? std::optional<std::string>(c.ui) : std::nullopt);
    Child run(installer.string(), env, errors.string());
    const auto code = run.wait(30);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, c.code);
    EXPECT_EQ(read_text(errors), c.line);
  }
}

}  // namespace
}  // namespace korvi_test

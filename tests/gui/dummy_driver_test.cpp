// The graphical backend's own event path with no display: SDL's dummy video
// driver, asked for by name, with events pushed into SDL's queue by the test;
// what the window showed is read back from its KORVI_SNAPSHOT pictures.
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/api/pmwin.h"
#include "platform/gui/gui_backend.h"
#include "platform/gui/sdl_library.h"
#include "platform/render/screen_renderer.h"
#include "support/png_file.h"
#include "support/scoped_env.h"
#include "support/temp_root.h"

// SDL and the libraries it loads (X11, D-Bus, sound) keep memory until the
// process ends; the leak check is about ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:libdbus-1\nleak:libX11\nleak:libasound\nleak:libpulse\n";
}

namespace korvi::platform {
namespace {

namespace fs = std::filesystem;
using korvi_test::ScopedEnv;

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr Rect FRAME{100, 100, 300, 200};  // lower left (100, 100): rows 180..379 from the top
constexpr Rect NEXT{20, 20, 100, 28}, CANCEL{160, 20, 100, 28};

Control button(USHORT id, HWND hwnd, const char* text, Rect rect) {
  Control control;
  control.controlClass = ControlClass::PushButton;
  control.id = id;
  control.hwnd = hwnd;
  control.text = text;
  control.rect = rect;
  control.style = WS_VISIBLE | WS_TABSTOP;
  return control;
}

class DummyDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    backend_ = make_gui_backend(why);
    if (!backend_) GTEST_SKIP() << "no SDL2 here: " << why;
    sdl_ = gui::SdlLibrary::load(why);
    ASSERT_TRUE(sdl_);
    dialog_.hwnd = 77;
    dialog_.templateId = 300;
    dialog_.frame = FRAME;
    dialog_.caption = "Pushed";
    dialog_.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
    dialog_.systemMenu = {SC_RESTORE, SC_MOVE, SC_CLOSE};
    dialog_.controls = {button(1, 78, "~Next>>", NEXT), button(2, 79, "Cancel", CANCEL)};
    dialog_.focus = 0;
    desktop_.stack = {&dialog_};
    desktop_.screen = {WIDTH, HEIGHT};
  }
  void TearDown() override {
    if (backend_) backend_->shutdown();
  }

  void push_key(SDL_Keycode code, Uint16 mod = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    event.key.keysym.mod = mod;
    sdl_->api().PushEvent(&event);
  }
  // A click at window pixel (x, y) of the dialog, origin at its lower left.
  void push_click(LONG x, LONG y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = static_cast<Sint32>(FRAME.x + x);
      event.button.y = static_cast<Sint32>(HEIGHT - 1 - (FRAME.y + y));
      sdl_->api().PushEvent(&event);
    }
  }

  korvi_test::TempRoot root_;
  fs::path pictures_ = root_.path() / "pictures";
  ScopedEnv driver_{"SDL_VIDEODRIVER", "dummy"};
  ScopedEnv screen_{"KORVI_SCREEN", std::to_string(WIDTH) + "x" + std::to_string(HEIGHT)};
  ScopedEnv scale_{"KORVI_SCALE", "1"};
  ScopedEnv snapshots_{"KORVI_SNAPSHOT", pictures_.string()};
  ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<gui::SdlLibrary> sdl_;
  Dialog dialog_;
  Desktop desktop_;
};

TEST_F(DummyDriver, KeysAndClicksBecomeTheEventsOfTheWaitingDialog) {
  push_key(SDLK_n, KMOD_LALT);
  InputEvent event = backend_->next_event(desktop_);
  EXPECT_EQ(event.kind, EventKind::Press);
  EXPECT_EQ(event.id, 1);

  push_click(CANCEL.x + 50, CANCEL.y + 14);
  event = backend_->next_event(desktop_);
  EXPECT_EQ(event.kind, EventKind::Press);
  EXPECT_EQ(event.id, 2);

  push_key(SDLK_ESCAPE);
  EXPECT_EQ(backend_->next_event(desktop_).kind, EventKind::Escape);

  // The minimize button at the title bar's right end.
  push_click(FRAME.cx - 4 - 10, FRAME.cy - 10);
  event = backend_->next_event(desktop_);
  EXPECT_EQ(event.kind, EventKind::SysCommand);
  EXPECT_EQ(event.command, SC_MINIMIZE);

  // The window's close button: Close of the system menu.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  sdl_->api().PushEvent(&quit);
  event = backend_->next_event(desktop_);
  EXPECT_EQ(event.kind, EventKind::SysCommand);
  EXPECT_EQ(event.command, SC_CLOSE);
}

TEST_F(DummyDriver, TimersComeDueInRealTime) {
  desktop_.timers = {Timer{dialog_.hwnd, 5, 50}};
  const auto start = std::chrono::steady_clock::now();
  const InputEvent tick = backend_->next_event(desktop_);
  EXPECT_EQ(tick.kind, EventKind::Timer);
  EXPECT_EQ(tick.timerId, 5u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
}

TEST_F(DummyDriver, EachChangedScreenIsPicturedAsTheRendererPaintsIt) {
  push_key(SDLK_SPACE, KMOD_LALT);  // the system menu opens
  push_key(SDLK_ESCAPE);            // and closes
  push_key(SDLK_n, KMOD_LALT);      // Next>> ends the wait
  EXPECT_EQ(backend_->next_event(desktop_).kind, EventKind::Press);

  // The dialog as it came, with its system menu open, and closed again.
  const auto files = korvi_test::snapshot_files(pictures_);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].filename(), "0001-dialog-300.png");
  for (std::size_t i = 0; i < files.size(); ++i) {
    render::ViewState view;
    if (i == 1) view.popup = {render::PopupKind::SystemMenu, dialog_.hwnd, 0, dialog_.systemMenu};
    render::Framebuffer expected(WIDTH, HEIGHT);
    render::render_screen(desktop_, view, expected);
    const auto shown = korvi_test::read_png(files[i]);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown == expected) << files[i];
  }
}

}  // namespace
}  // namespace korvi::platform

// The graphical backend's own event path with no display: SDL's dummy video
// driver, asked for by name, with events pushed into SDL's queue by the test;
// what the window showed is read back from its KORVI_SNAPSHOT pictures.
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "platform/gui/wide_list.h"
#include "platform/api/pmwin.h"
#include "platform/api/resources.h"
#include "platform/entry/test_reset.h"
#include "platform/gui/gui_backend.h"
#include "platform/gui/sdl_library.h"
#include "platform/render/screen_renderer.h"
#include "platform/window/window_core.h"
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
    korvi::Result<std::unique_ptr<Backend>> backend = make_gui_backend();
    if (!backend) GTEST_SKIP() << "no SDL2 here: " << backend.problem();
    backend_ = std::move(*backend);
    korvi::Result<std::unique_ptr<gui::SdlLibrary>> sdl = gui::SdlLibrary::load();
    ASSERT_TRUE(sdl) << sdl.problem();
    sdl_ = std::move(*sdl);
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

  // A mouse button or a drag at screen pixel (column, row), rows from the top.
  void push_mouse(Uint32 type, int row, int column) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
      event.motion.x = column;
      event.motion.y = row;
      event.motion.state = SDL_BUTTON_LMASK;
    } else {
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = column;
      event.button.y = row;
    }
    sdl_->api().PushEvent(&event);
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

  // The window manager's close, and Alt+F4 where none takes it: Close of
  // the system menu, once each; SDL's quit event behind the close is nothing.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  sdl_->api().PushEvent(&close);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  sdl_->api().PushEvent(&quit);
  push_key(SDLK_F4, KMOD_LALT);
  push_key(SDLK_ESCAPE);
  for (const EventKind kind : {EventKind::SysCommand, EventKind::SysCommand, EventKind::Escape}) {
    event = backend_->next_event(desktop_);
    EXPECT_EQ(event.kind, kind);
    if (kind == EventKind::SysCommand) {
      EXPECT_EQ(event.command, SC_CLOSE);
    }
  }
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
    ViewState view;
    if (i == 1) view.popup = {PopupKind::SystemMenu, dialog_.hwnd, 0, dialog_.systemMenu};
    render::Framebuffer expected(WIDTH, HEIGHT);
    render::render_screen(desktop_, view, expected);
    const auto shown = korvi_test::read_png(files[i]);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(*shown == expected) << files[i];
  }
}

TEST_F(DummyDriver, DraggingTheThumbsScrollsTheListWithThem) {
  const Control list = gui::wide_list(80, 3, {20, 60, 160, 120}, 40);
  dialog_.controls.push_back(list);

  ScreenRect rect = render::control_rect(list, FRAME.cy);
  rect.x += static_cast<int>(FRAME.x);
  rect.y += HEIGHT - static_cast<int>(FRAME.y + FRAME.cy);
  const ListParts parts = render::list_parts(list, rect, ListScroll{});
  const ScreenRect& down = parts.verticalThumb;
  const ScreenRect& across = parts.horizontalThumb;
  ASSERT_LT(down.height, parts.verticalTrack.height);
  ASSERT_LT(across.width, parts.horizontalTrack.width);

  // The vertical thumb down in two steps and past the track's end, the
  // horizontal one right past its end: the list shows its last lines and
  // its right end.
  const int column = down.x + down.width / 2, row = down.y + 2;
  push_mouse(SDL_MOUSEBUTTONDOWN, row, column);
  push_mouse(SDL_MOUSEMOTION, row + parts.verticalTrack.height / 2, column);
  push_mouse(SDL_MOUSEMOTION, row + 400, column + 5);
  push_mouse(SDL_MOUSEBUTTONUP, row + 400, column + 5);
  push_mouse(SDL_MOUSEBUTTONDOWN, across.y + 2, across.x + 2);
  push_mouse(SDL_MOUSEMOTION, across.y + 6, across.x + 600);
  push_mouse(SDL_MOUSEBUTTONUP, across.y + 6, across.x + 600);
  push_key(SDLK_n, KMOD_LALT);
  EXPECT_EQ(backend_->next_event(desktop_).kind, EventKind::Press);

  ViewState view;
  view.lists[list.hwnd].top = list.items.size() - static_cast<std::size_t>(parts.rows);
  // 160 pixels less the edges (2 either side) and the vertical bar (16) leave
  // 140 for the text; the widest line and its margins (2 either side) are 195.
  ASSERT_EQ(parts.longest, gui::WIDE_LINE_PIXELS);
  view.lists[list.hwnd].offset = 55;
  render::Framebuffer expected(WIDTH, HEIGHT);
  render::render_screen(desktop_, view, expected);
  const auto files = korvi_test::snapshot_files(pictures_);
  ASSERT_FALSE(files.empty());
  const auto shown = korvi_test::read_png(files.back());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(*shown == expected) << files.back();
}

// A dialog of the window services, run modally in the gui backend: the user
// moves it, and the program's query of its position answers where it went.
constexpr DialogItem MOVED_ITEMS[] = {
    {ControlClass::Frame, 310, "Movable", 0, 0, 150, 80, WS_VISIBLE,
     FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON},
    {ControlClass::PushButton, DID_OK, "~OK", 10, 10, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFAULT},
};
constexpr DialogTemplate MOVED_TEMPLATE{310, MOVED_ITEMS};
constexpr LONG START_X = 100, START_Y = 100;

SWP placementAtOk;
Dialog dialogAtOk;
std::function<void(const SWP&)> atInit;  // pushes the user's events, knowing the dialog's size

MRESULT moved_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    WinSetWindowPos(hwnd, HWND_TOP, START_X, START_Y, 0, 0, SWP_MOVE);
    SWP placement{};
    WinQueryWindowPos(hwnd, &placement);
    if (atInit) atInit(placement);
    return MRFROMLONG(0);
  }
  if (msg == WM_COMMAND) {
    WinQueryWindowPos(hwnd, &placementAtOk);
    dialogAtOk = *find_dialog(hwnd);
    WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
    return MRFROMLONG(0);
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

class MovedDialog : public DummyDriver {
 protected:
  void SetUp() override {
    DummyDriver::SetUp();
    if (IsSkipped()) return;
    platform_reset_for_tests();
    install_backend(std::move(backend_));
    WinInitialize(0);
    register_dialog_template(MOVED_TEMPLATE);
  }
  void TearDown() override {
    atInit = nullptr;
    platform_reset_for_tests();
  }

  void open_move() {
    push_key(SDLK_SPACE, KMOD_LALT);
    push_key(SDLK_DOWN);  // Restore, then Move
    push_key(SDLK_RETURN);
  }
};

TEST_F(MovedDialog, ArrowKeysAndTheTitleBarMoveItAndEscPutsItBack) {
  atInit = [this](const SWP& placement) {
    open_move();
    for (SDL_Keycode code : {SDLK_RIGHT, SDLK_RIGHT, SDLK_UP}) push_key(code);
    push_key(SDLK_RETURN);  // the move ends: 16 right, 8 up

    // A drag on the middle of the title bar, 30 right and 20 down.
    const int row = HEIGHT - static_cast<int>(START_Y + 8 + placement.cy) + 10;
    const int column = static_cast<int>(START_X + 16 + placement.cx / 2);
    push_mouse(SDL_MOUSEBUTTONDOWN, row, column);
    push_mouse(SDL_MOUSEMOTION, row + 5, column + 10);
    push_mouse(SDL_MOUSEMOTION, row + 20, column + 30);
    push_mouse(SDL_MOUSEBUTTONUP, row + 20, column + 30);

    open_move();
    push_key(SDLK_LEFT);
    push_key(SDLK_ESCAPE);  // back where this move began
    push_key(SDLK_RETURN);  // OK
  };
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, moved_proc, NULLHANDLE, 310, nullptr), DID_OK);
  EXPECT_EQ(placementAtOk.x, START_X + 16 + 30);
  EXPECT_EQ(placementAtOk.y, START_Y + 8 - 20);

  // The window showed the dialog where it was moved, as the renderer paints it.
  std::vector<fs::path> pictures;
  for (const fs::path& file : korvi_test::snapshot_files(pictures_))
    if (file.filename().string().find("dialog-310") != std::string::npos) pictures.push_back(file);
  ASSERT_GE(pictures.size(), 2u);
  Desktop shown;
  shown.stack = {&dialogAtOk};
  shown.screen = {WIDTH, HEIGHT};
  render::Framebuffer expected(WIDTH, HEIGHT);
  ViewState view;
  render::render_screen(shown, view, expected);
  const auto last = korvi_test::read_png(pictures.back());
  ASSERT_TRUE(last);
  EXPECT_TRUE(*last == expected) << pictures.back();
}

}  // namespace
}  // namespace korvi::platform

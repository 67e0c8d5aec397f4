#include "platform/gui/gui_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string_view>

#include <iconv.h>

#include "platform/api/pmwin.h"
#include "platform/host/code_page.h"
#include "platform/host/environment_text.h"
#include "platform/host/host_text.h"
#include "platform/backend/product_title.h"
#include "platform/backend/screen_setting.h"
#include "platform/desktop/object_store.h"
#include "platform/files/host_path.h"
#include "platform/gui/sdl_library.h"
#include "platform/gui/tone_player.h"
#include "platform/gui/x_window_watch.h"
#include "platform/gui/window_fit.h"
#include "platform/render/framebuffer.h"
#include "platform/render/screen_renderer.h"
#include "platform/presentation/device.h"
#include "platform/presentation/interactive_backend.h"
#include "platform/render/snapshot.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int MAX_SCALE = 8;

// KORVI_SCALE=N (1..8); 0 when unset or not such a number.
int scale_setting() {
  const std::string text = environment_text("KORVI_SCALE");
  if (text.empty()) return 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || value < 1 || value > MAX_SCALE) {
    std::fprintf(stderr,
                 "korvinst: KORVI_SCALE=%s is not a whole number from 1 to %d; choosing one\n",
                 text.c_str(), MAX_SCALE);
    return 0;
  }
  return static_cast<int>(value);
}

// Typed text in code page 850; characters it lacks are left out.
std::string to_cp850(std::string_view utf8) {
  iconv_t convert = iconv_open("CP850//IGNORE", "UTF-8");
  if (convert == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(utf8), out(utf8.size() * 2 + 4, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(convert);
  out.resize(out.size() - outLeft);
  return out;
}

std::optional<KeyKind> special_key(SDL_Keycode code, bool shift) {
  switch (code) {
    case SDLK_TAB: return shift ? KeyKind::BackTab : KeyKind::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyKind::Enter;
    case SDLK_ESCAPE: return KeyKind::Escape;
    case SDLK_UP: return KeyKind::Up;
    case SDLK_DOWN: return KeyKind::Down;
    case SDLK_LEFT: return KeyKind::Left;
    case SDLK_RIGHT: return KeyKind::Right;
    case SDLK_PAGEUP: return KeyKind::PageUp;
    case SDLK_PAGEDOWN: return KeyKind::PageDown;
    case SDLK_HOME: return KeyKind::Home;
    case SDLK_END: return KeyKind::End;
    case SDLK_BACKSPACE: return KeyKind::Backspace;
    case SDLK_DELETE: return KeyKind::Delete;
    default: return std::nullopt;
  }
}

// The host window: the desktop rendered to pixels and put in the window
// (scaled), SDL's events read with a time limit, tones for the beeps.
class WindowDevice final : public Device {
 public:
  WindowDevice(std::unique_ptr<gui::SdlLibrary> library, SDL_Window* window, SDL_Renderer* renderer,
               SDL_Texture* texture, Size screen, int scale)
      : library_(std::move(library)),
        sdl_(library_->api()),
        window_(window),
        renderer_(renderer),
        texture_(texture),
        screen_(screen),
        scale_(scale),
        picture_(static_cast<int>(screen.cx), static_cast<int>(screen.cy)),
        tones_(sdl_),
        snapshots_(render::snapshot_series_from_environment()) {
    sdl_.StartTextInput();
  }
  ~WindowDevice() override { close(); }

  const char* name() const override { return "window"; }
  Size screen_size() const override { return screen_; }
  const Metrics& metrics() const override { return metrics_; }

  // Renders the screen and puts it in the window when it changed (or the
  // window needs it again): the timers' repaints mostly change nothing.
  void show(const Desktop& desktop, ViewState& view, ScreenLayout& layout) override {
    if (window_ == nullptr || gui::host_window_gone()) return;
    shownDesktop_ = &desktop;
    read_desktop_folders(view);
    layout = render::render_screen(desktop, view, picture_);
    name_window(desktop);
    if (shown_ && !exposed_ && picture_ == onScreen_) return;
    sdl_.UpdateTexture(texture_, nullptr, picture_.pixels().data(),
                       static_cast<int>(screen_.cx * static_cast<LONG>(sizeof(render::Rgb))));
    sdl_.RenderClear(renderer_);
    sdl_.RenderCopy(renderer_, texture_, nullptr, nullptr);
    sdl_.RenderPresent(renderer_);
    onScreen_ = picture_;
    // Opened hidden, the window appears with its first frame.
    if (!shown_) sdl_.ShowWindow(window_);
    shown_ = true;
    exposed_ = false;
  }

  std::optional<Key> wait_for_input(int timeoutMs, const ViewState&) override {
    if (snapshots_ && shownDesktop_ != nullptr)
      snapshots_->offer(picture_, render::snapshot_label(*shownDesktop_));
    if (!pending_.empty()) return take_pending();
    // Taken away from outside: the run ends as on a terminal that went away.
    if (gui::host_window_gone()) return std::nullopt;
    SDL_Event event;
    if (sdl_.WaitEventTimeout(&event, timeoutMs) == 0) return Key{};
    translate(event);
    if (!pending_.empty()) return take_pending();
    if (gui::host_window_gone()) return std::nullopt;
    return Key{};
  }

  void invalidate() override { exposed_ = true; }
  void refuse() override { tones_.play(REFUSE_HZ, REFUSE_MS); }
  void beep(ULONG frequencyHz, ULONG durationMs) override { tones_.play(frequencyHz, durationMs); }

  bool restore(const Desktop* last, ViewState& view) override {
    if (window_ == nullptr) return false;
    if (snapshots_ && last != nullptr) {
      render_screen(*last, view, picture_);
      snapshots_->write(picture_, "exit");
    }
    close();
    return true;
  }

 private:
  static constexpr ULONG REFUSE_HZ = 880;
  static constexpr ULONG REFUSE_MS = 60;

  void close() {
    if (window_ == nullptr) return;
    if (gui::host_window_gone()) {
      // Nothing is left to destroy; SDL's clean-up would only meet the
      // window's absence again, after its error handler is gone.
      window_ = nullptr;
      return;
    }
    sdl_.DestroyTexture(texture_);
    sdl_.DestroyRenderer(renderer_);
    sdl_.DestroyWindow(window_);
    window_ = nullptr;
    sdl_.Quit();
    gui::stop_watching_host_window();
  }

  // The host window's title follows the product once the program knows it.
  void name_window(const Desktop& desktop) {
    std::string title = host_text(host_window_title(desktop));
    if (title == title_) return;
    title_ = std::move(title);
    sdl_.SetWindowTitle(window_, title_.c_str());
  }

  Key take_pending() {
    const Key key = pending_.front();
    pending_.pop_front();
    return key;
  }

  // The folders on the desktop, read from the object store whenever its
  // file changed, so that a folder the installer made shows at once.
  void read_desktop_folders(ViewState& view) {
    // The store writes ahead into its "-wal" file: either file's change counts.
    const std::string path = object_store::store_path();
    std::optional<std::int64_t> changed = host_path::write_time(path);
    const std::optional<std::int64_t> logged = host_path::write_time(path + "-wal");
    if (!changed) return;
    if (logged) changed = std::max(*changed, *logged);
    if (storeSeen_ && *changed == storeChangedAt_) return;
    storeSeen_ = true;
    storeChangedAt_ = *changed;
    if (const auto objects = object_store::load_store()) {
      view.desktopFolders.clear();
      view.folderContents.clear();
      for (const auto& folder : *objects) {
        if (folder.className != object_store::kFolderClass ||
            folder.location != object_store::kDesktopId)
          continue;
        view.desktopFolders.push_back(folder.title);
        auto& contents = view.folderContents.emplace_back();
        for (const auto& object : *objects)
          if (!folder.objectId.empty() && object.location == folder.objectId)
            contents.push_back(object.title);
      }
    }
  }

  void push(KeyKind kind, int x = 0, int y = 0) {
    Key key;
    key.kind = kind;
    key.x = x / scale_;
    key.y = y / scale_;
    pending_.push_back(key);
  }

  // SDL's event as the keys it means, queued.
  void translate(const SDL_Event& event) {
    switch (event.type) {
      case SDL_WINDOWEVENT:
        // The window manager's close (its button, Alt+F4): as Close in the
        // system menu, which a dialog without Close refuses. SDL's quit
        // event that follows it means nothing more.
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) return push(KeyKind::Close);
        return push(KeyKind::Redraw);
      case SDL_SYSWMEVENT: return gui::note_system_event(event);
      case SDL_KEYDOWN: {
        const SDL_Keysym& sym = event.key.keysym;
        const bool alt = (sym.mod & KMOD_ALT) != 0;
        altHeld_ = alt;
        if ((sym.mod & KMOD_CTRL) && sym.sym == SDLK_l) return push(KeyKind::Redraw);
        // Alt+F4 where no window manager takes it: the same close.
        if (alt && sym.sym == SDLK_F4) return push(KeyKind::Close);
        Key key;
        if (auto kind = special_key(sym.sym, (sym.mod & KMOD_SHIFT) != 0)) {
          key.kind = *kind;
          key.alt = alt;
          pending_.push_back(key);
          return;
        }
        // Alt with a letter, a digit or the space bar: typed text does not come.
        if (alt && sym.sym >= SDLK_SPACE && sym.sym < SDLK_DELETE) {
          key.kind = KeyKind::Character;
          key.character = static_cast<char32_t>(sym.sym);
          key.alt = true;
          pending_.push_back(key);
        }
        return;
      }
      case SDL_KEYUP: altHeld_ = (event.key.keysym.mod & KMOD_ALT) != 0; return;
      case SDL_TEXTINPUT: {
        if (altHeld_) return;
        // More than one character at once (an input method): each in turn.
        for (const char byte : to_cp850(event.text.text)) {
          Key each;
          each.kind = KeyKind::Character;
          each.character = cp850_to_unicode(static_cast<unsigned char>(byte));
          pending_.push_back(each);
        }
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return;
        return push(event.type == SDL_MOUSEBUTTONDOWN ? KeyKind::MousePress : KeyKind::MouseRelease,
                    event.button.x, event.button.y);
      case SDL_MOUSEMOTION: return push(KeyKind::MouseMotion, event.motion.x, event.motion.y);
      case SDL_MOUSEWHEEL:
        if (event.wheel.y == 0) return;
        return push(event.wheel.y > 0 ? KeyKind::WheelUp : KeyKind::WheelDown, event.wheel.mouseX,
                    event.wheel.mouseY);
      default: return;
    }
  }

  std::unique_ptr<gui::SdlLibrary> library_;
  const gui::SdlApi& sdl_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  Size screen_;
  int scale_;
  render::Framebuffer picture_;
  render::Framebuffer onScreen_{0, 0};
  render::PixelMetrics metrics_;
  gui::TonePlayer tones_;
  std::optional<render::SnapshotSeries> snapshots_;
  std::deque<Key> pending_;
  const Desktop* shownDesktop_ = nullptr;
  std::string title_;
  std::int64_t storeChangedAt_ = 0;
  bool storeSeen_ = false;
  bool shown_ = false;
  bool altHeld_ = false;
  bool exposed_ = false;
};

bool invisible_driver(std::string_view name) { return name == "offscreen" || name == "dummy"; }

}  // namespace

korvi::Result<std::unique_ptr<Backend>> make_gui_backend() {
  korvi::Result<std::unique_ptr<gui::SdlLibrary>> loaded = gui::SdlLibrary::load();
  if (!loaded) return loaded.problem();
  std::unique_ptr<gui::SdlLibrary> library = std::move(*loaded);
  const gui::SdlApi& sdl = library->api();
  // Without a driver asked for, only real displays: SDL would otherwise fall
  // back to a window nobody sees and the run would wait for ever.
  const bool driverAsked = !environment_text("SDL_VIDEODRIVER").empty();
  if (!driverAsked) {
    std::string drivers;
    if (!environment_text("DISPLAY").empty()) drivers = "x11";
    if (!environment_text("WAYLAND_DISPLAY").empty())
      drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      return korvi::Problem("neither DISPLAY nor WAYLAND_DISPLAY is set");
    }
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SIGINT and SIGTERM end a window run as they end a terminal run; SDL
  // would turn them into the window's close, which asks the quit question.
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window shows one picture a change: SDL's software renderer puts it
  // on the screen as fast, without loading OpenGL (Mesa, LLVM: a hundred
  // megabytes). SDL_RENDER_DRIVER asks for another; a hint never overrides it.
  sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
  sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    return korvi::Problem(std::string("no display (") + sdl.GetError() + ")");
  }
  const char* driver = sdl.GetCurrentVideoDriver();
  if (!driverAsked && (driver == nullptr || invisible_driver(driver))) {
    sdl.Quit();
    return korvi::Problem("no display");
  }
  SDL_DisplayMode mode{};
  const std::optional<Size> display =
      sdl.GetDesktopDisplayMode(0, &mode) == 0 ? std::optional(Size{mode.w, mode.h}) : std::nullopt;
  const gui::WindowFit fit = gui::fit_window(screen_size_asked(), scale_setting(), display);
  const Size screen = fit.screen;
  const int scale = fit.scale;
  const int width = static_cast<int>(screen.cx) * scale,
            height = static_cast<int>(screen.cy) * scale;
  // Hidden until its first frame, which also gives it its title.
  SDL_Window* window = sdl.CreateWindow("korvinst", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window != nullptr ? sdl.CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer != nullptr
          ? sdl.CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              static_cast<int>(screen.cx), static_cast<int>(screen.cy))
          : nullptr;
  // Watched once its renderer is made: an OpenGL renderer asked for puts a
  // new X window in the place of the first.
  if (texture != nullptr) gui::watch_host_window(sdl, window);
  if (texture == nullptr) {
    korvi::Problem problem(std::string("no window opens (") + sdl.GetError() + ")");
    if (renderer != nullptr) sdl.DestroyRenderer(renderer);
    if (window != nullptr) sdl.DestroyWindow(window);
    sdl.Quit();
    return problem;
  }
  return std::unique_ptr<Backend>(
      std::make_unique<InteractiveBackend>(std::make_unique<WindowDevice>(
          std::move(library), window, renderer, texture, screen, scale)));
}

}  // namespace korvi::platform

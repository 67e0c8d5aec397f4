/*
 * Runs the desktop in an SDL window. make_gui_backend() loads SDL, picks a video driver and a
 * scale, and hands the finished window to GuiBackend; on failure it gives back what it opened and
 * explains itself in `why`. From then on next_event() is the main loop: it serves due timers
 * first, draws if something changed, waits for SDL, and turns each SDL event into a Key, which the
 * mapping turns into an Action. Some actions return to the caller as events, others are carried
 * out on the spot and the loop goes on. The layout of the last drawing is what pointer positions
 * are matched with, so drawing comes before waiting.
 */
#include "platform/gui/gui_backend.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <iconv.h>

#include "platform/api/pmwin.h"
#include "platform/host/code_page.h"
#include "platform/backend/screen_setting.h"
#include "platform/presentation/timer_schedule.h"
#include "platform/desktop/object_store.h"
#include "platform/files/host_path.h"
#include "platform/gui/sdl_library.h"
#include "platform/gui/tone_player.h"
#include "platform/render/framebuffer.h"
#include "platform/render/screen_renderer.h"
#include "platform/presentation/pointer_mapping.h"
#include "platform/render/snapshot.h"
#include "platform/presentation/view_state.h"
#include "platform/window/user_input.h"

namespace korvi::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* WINDOW_TITLE = "korvinst";
constexpr int MAX_SCALE = 8;
constexpr int AUTOMATIC_SCALE = 2;
// With no timer running, the wait still ends now and then; it costs nothing.
constexpr int IDLE_WAIT_MS = 60000;
// Drawing that the program does between two waits is shown after this long.
constexpr auto PRESENT_INTERVAL = std::chrono::milliseconds(30);

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// KORVI_SCALE=N (1..8); 0 when unset or not such a number.
int scale_setting() {
  const std::string text = environment("KORVI_SCALE");
  if (text.empty()) return 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // `*end` rejects text after the number, such as `2x`. A number too large for long comes back as
  // the largest long and fails the upper limit, so errno need not be read.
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
  // Code page 850 takes one byte for a character, so the output is never longer than the UTF-8
  // input and the buffer cannot run out.
  std::string in(utf8), out(utf8.size() * 2 + 4, '\0');
  char* inPointer = in.data();
  char* outPointer = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  iconv(convert, &inPointer, &inLeft, &outPointer, &outLeft);
  iconv_close(convert);
  // iconv lowered outLeft by what it wrote, so the difference is the length of the result. Its
  // return value is not used; whatever was converted is kept.
  out.resize(out.size() - outLeft);
  return out;
}

// Nothing for a key that has no meaning of its own here; translate() then decides whether it is an
// Alt combination or will arrive as typed text. Shift matters to Tab alone.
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

class GuiBackend final : public Backend {
 public:
  GuiBackend(std::unique_ptr<gui::SdlLibrary> library, SDL_Window* window, SDL_Renderer* renderer,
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
    // Typed characters reach translate() as SDL_TEXTINPUT events, which SDL sends only while text
    // input is on.
    sdl_.StartTextInput();
  }
  ~GuiBackend() override { shutdown(); }

  Size screen_size() const override { return screen_; }

  InputEvent next_event(const Desktop& desktop) override {
    // The address outlives this call: shutdown() draws from it once more when snapshots are on, so
    // the desktop must still exist then.
    last_ = &desktop;
    for (;;) {
      const auto now = Clock::now();
      timers_.follow(desktop.timers, now);
      // A due timer goes out before anything is drawn or any input is read; what its handling
      // changes is drawn on a later call.
      if (auto due = timers_.take_due(now)) return timer_event(*due);
      // Without a dialog there is nobody to take input, and the code below relies on stack.back().
      if (desktop.stack.empty()) return plain_event(EventKind::Wait);
      if (dirty_ || !shown_) show(desktop);
      if (snapshots_) snapshots_->offer(picture_, render::snapshot_label(desktop));
      const int wait = timers_.wait_ms(Clock::now());
      SDL_Event event;
      // A negative wait means that no timer runs and becomes IDLE_WAIT_MS; 0 is raised to 1, and
      // 250 stays 250. When the time is up without an event, the loop starts again and finds the
      // due timer.
      if (sdl_.WaitEventTimeout(&event, wait < 0 ? IDLE_WAIT_MS : std::max(wait, 1)) == 0) continue;
      const std::optional<Key> key = translate(event, desktop);
      if (!key) continue;
      const Action action =
          mapping_.map(*key, *desktop.stack.back(), layout_, view_, metrics_, Clock::now());
      // Set for each key, whatever action comes of it, so that the next turn of the loop draws
      // even after None or Redraw.
      dirty_ = true;
      switch (action.kind) {
        case ActionKind::Event: return action.event;
        case ActionKind::Focus: user_set_focus(action.hwnd, action.index); break;
        case ActionKind::Edit: user_edit_entry(action.hwnd, action.text, action.caret); break;
        case ActionKind::Select: user_select_item(action.hwnd, action.index); break;
        case ActionKind::Move: user_move_dialog(action.hwnd, action.x, action.y); break;
        case ActionKind::Refuse: tones_.play(REFUSE_HZ, REFUSE_MS); break;
        case ActionKind::Redraw:  // the window is drawn again anyway
        case ActionKind::None: break;
      }
    }
  }

  void reject(const InputEvent&, const Dialog& waiting, const std::string& why) override {
    // The mapping offers only what can be done; should the window services
    // still refuse, say so on standard error.
    std::fprintf(stderr, "korvinst: the window's input was refused on dialog %u: %s\n",
                 static_cast<unsigned>(waiting.templateId), why.c_str());
  }

  // Changes are shown when input is awaited; only drawing that goes on for
  // longer without a wait (a long installation step) is shown on the way.
  void present(const Desktop& desktop) override {
    last_ = &desktop;
    const auto now = Clock::now();
    // The time is that of the first change not yet shown, not of the latest. With calls at 0, 10
    // and 35 ms on a clean screen, the first starts the clock, the second only waits and the third
    // draws. Restarting the clock on each call would keep steady drawing from ever being shown.
    if (!dirty_) dirtySince_ = now;
    dirty_ = true;
    if (now - dirtySince_ >= PRESENT_INTERVAL) show(desktop);
  }

  void beep(ULONG frequencyHz, ULONG durationMs) override { tones_.play(frequencyHz, durationMs); }

  void shutdown() override {
    // window_ doubles as the mark that SDL is still up, so the destructor does nothing after an
    // explicit shutdown().
    if (window_ == nullptr) return;
    if (snapshots_ && last_ != nullptr) {
      // Drawn afresh, because changes since the last show() may not be in picture_ yet.
      render_screen(*last_, view_, picture_);
      snapshots_->write(picture_, "exit");
    }
    // The texture belongs to the renderer and the renderer to the window, so they go in the
    // reverse order of their making, before SDL itself quits.
    sdl_.DestroyTexture(texture_);
    sdl_.DestroyRenderer(renderer_);
    sdl_.DestroyWindow(window_);
    window_ = nullptr;
    sdl_.Quit();
  }

 private:
  static constexpr ULONG REFUSE_HZ = 880;
  static constexpr ULONG REFUSE_MS = 60;

  // Renders the screen and puts it in the window when it changed (or the
  // window needs it again): the timers' repaints mostly change nothing.
  void show(const Desktop& desktop) {
    read_desktop_folders();
    // layout_ is renewed even when the picture proves unchanged and is not sent to the window,
    // since the mapping works with it.
    layout_ = render::render_screen(desktop, view_, picture_);
    dirty_ = false;
    if (shown_ && !exposed_ && picture_ == onScreen_) return;
    sdl_.UpdateTexture(texture_, nullptr, picture_.pixels().data(),
                       static_cast<int>(screen_.cx * static_cast<LONG>(sizeof(render::Rgb))));
    sdl_.RenderClear(renderer_);
    // Null rectangles stretch the whole texture over the whole window; this is where the scale
    // takes effect.
    sdl_.RenderCopy(renderer_, texture_, nullptr, nullptr);
    sdl_.RenderPresent(renderer_);
    onScreen_ = picture_;
    shown_ = true;
    exposed_ = false;
  }

  // The folders on the desktop, read from the object store whenever its
  // file changed, so that a folder the installer made shows at once.
  void read_desktop_folders() {
    // The store writes ahead into its "-wal" file: either file's change counts.
    const std::string path = object_store::store_path();
    std::optional<std::int64_t> changed = host_path::write_time(path);
    const std::optional<std::int64_t> logged = host_path::write_time(path + "-wal");
    // With no store file the lists stay as they are.
    if (!changed) return;
    if (logged) changed = std::max(*changed, *logged);
    // The later of the two times stands for the store: 100 for the file and 120 for its log count
    // as 120. storeSeen_ forces the first load, whatever the time is.
    if (storeSeen_ && *changed == storeChangedAt_) return;
    storeSeen_ = true;
    storeChangedAt_ = *changed;
    if (const auto objects = object_store::load_store()) {
      view_.desktopFolders.clear();
      view_.folderContents.clear();
      for (const auto& folder : *objects) {
        if (folder.className != object_store::kFolderClass ||
            folder.location != object_store::kDesktopId)
          continue;
        // desktopFolders and folderContents run in parallel: each title gets one list at the same
        // index, even an empty one.
        view_.desktopFolders.push_back(folder.title);
        auto& contents = view_.folderContents.emplace_back();
        for (const auto& object : *objects)
          if (!folder.objectId.empty() && object.location == folder.objectId)
            contents.push_back(object.title);
      }
    }
  }

  std::optional<Key> translate(const SDL_Event& event, const Desktop& desktop) {
    Key key;
    switch (event.type) {
      case SDL_QUIT:
        // The window's close button: as Close in the system menu.
        key.kind = KeyKind::Close;
        return key;
      case SDL_WINDOWEVENT: dirty_ = true; return std::nullopt;
      case SDL_KEYDOWN: {
        const SDL_Keysym& sym = event.key.keysym;
        const bool alt = (sym.mod & KMOD_ALT) != 0;
        // A text event does not carry the modifier keys, so Alt is remembered from the key events
        // for the SDL_TEXTINPUT case.
        altHeld_ = alt;
        if ((sym.mod & KMOD_CTRL) && sym.sym == SDLK_l) {
          dirty_ = true;
          return std::nullopt;
        }
        if (auto kind = special_key(sym.sym, (sym.mod & KMOD_SHIFT) != 0)) {
          key.kind = *kind;
          key.alt = alt;
          return key;
        }
        // Alt with a letter, a digit or the space bar: typed text does not come.
        if (alt && sym.sym >= SDLK_SPACE && sym.sym < SDLK_DELETE) {
          key.kind = KeyKind::Character;
          key.character = static_cast<char32_t>(sym.sym);
          key.alt = true;
          return key;
        }
        // A plain letter is dropped here because it also arrives as SDL_TEXTINPUT; taking both
        // would type it twice.
        return std::nullopt;
      }
      case SDL_KEYUP: altHeld_ = (event.key.keysym.mod & KMOD_ALT) != 0; return std::nullopt;
      case SDL_TEXTINPUT: {
        // The key press has already delivered this character with `alt` set.
        if (altHeld_) return std::nullopt;
        const std::string text = to_cp850(event.text.text);
        if (text.empty()) return std::nullopt;
        // More than one character at once (an input method): all but the last now.
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
          Key each;
          each.kind = KeyKind::Character;
          each.character = cp850_to_unicode(static_cast<unsigned char>(text[i]));
          // For `abc`, `a` and `b` are applied here and `c` is returned, as the caller takes one
          // key per event.
          apply_now(each, desktop);
        }
        key.kind = KeyKind::Character;
        key.character = cp850_to_unicode(static_cast<unsigned char>(text.back()));
        return key;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
        key.kind = event.type == SDL_MOUSEBUTTONDOWN ? KeyKind::MousePress : KeyKind::MouseRelease;
        // Window pixels back to screen pixels: at scale 2 a click at 101 lands on 50.
        key.x = event.button.x / scale_;
        key.y = event.button.y / scale_;
        return key;
      case SDL_MOUSEMOTION:
        // Only a drag wants to know; other motion would repaint for nothing.
        if (view_.tracking.kind == TrackKind::None || view_.tracking.kind == TrackKind::MoveByKeys)
          return std::nullopt;
        key.kind = KeyKind::MouseMotion;
        key.x = event.motion.x / scale_;
        key.y = event.motion.y / scale_;
        return key;
      case SDL_MOUSEWHEEL: {
        // A purely sideways scroll has y at 0 and is ignored.
        if (event.wheel.y == 0) return std::nullopt;
        key.kind = event.wheel.y > 0 ? KeyKind::WheelUp : KeyKind::WheelDown;
        key.x = event.wheel.mouseX / scale_;
        key.y = event.wheel.mouseY / scale_;
        return key;
      }
      default: return std::nullopt;
    }
  }

  // One typed character of several, done at once (editing only; never an event).
  void apply_now(const Key& key, const Desktop& desktop) {
    const Action action =
        mapping_.map(key, *desktop.stack.back(), layout_, view_, metrics_, Clock::now());
    // Other kinds of action are dropped, since there is no way to return an event from the middle
    // of the text.
    if (action.kind == ActionKind::Edit) user_edit_entry(action.hwnd, action.text, action.caret);
  }

  static InputEvent plain_event(EventKind kind) {
    InputEvent event;
    event.kind = kind;
    event.origin = "window";
    return event;
  }

  static InputEvent timer_event(const Timer& timer) {
    InputEvent event = plain_event(EventKind::Timer);
    event.hwnd = timer.hwnd;
    event.timerId = timer.id;
    event.origin = "timer";
    return event;
  }

  // Declared first and therefore destroyed last, after the members that use the library.
  std::unique_ptr<gui::SdlLibrary> library_;
  const gui::SdlApi& sdl_;
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  Size screen_;
  int scale_;
  render::Framebuffer picture_;
  render::Framebuffer onScreen_{0, 0};
  ViewState view_;
  ScreenLayout layout_;
  render::PixelMetrics metrics_;
  PointerMapping mapping_{"window"};
  TimerSchedule timers_;
  gui::TonePlayer tones_;
  std::optional<render::SnapshotSeries> snapshots_;
  const Desktop* last_ = nullptr;
  Clock::time_point dirtySince_{};
  std::int64_t storeChangedAt_ = 0;
  // Kept apart from storeChangedAt_, whose starting 0 could also be a real file time.
  bool storeSeen_ = false;
  bool dirty_ = true;
  bool shown_ = false;
  bool altHeld_ = false;
  bool exposed_ = false;
};

// SDL's drivers that open no visible window; they are accepted only when SDL_VIDEODRIVER asks for
// one.
bool invisible_driver(std::string_view name) { return name == "offscreen" || name == "dummy"; }

}  // namespace

std::unique_ptr<Backend> make_gui_backend(std::string& why) {
  auto library = gui::SdlLibrary::load(why);
  if (!library) return nullptr;
  const gui::SdlApi& sdl = library->api();
  // Without a driver asked for, only real displays: SDL would otherwise fall
  // back to a window nobody sees and the run would wait for ever.
  const bool driverAsked = !environment("SDL_VIDEODRIVER").empty();
  if (!driverAsked) {
    std::string drivers;
    // SDL tries the drivers in the order listed, so X11 comes first when both displays are
    // announced. The hint has to be set before Init, which picks the driver.
    if (!environment("DISPLAY").empty()) drivers = "x11";
    if (!environment("WAYLAND_DISPLAY").empty())
      drivers += drivers.empty() ? "wayland" : ",wayland";
    if (drivers.empty()) {
      why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
      return nullptr;
    }
    sdl.SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  // Keeps enlarged pixels sharp instead of blurred. SDL reads this hint when a texture is created,
  // so it must come before CreateTexture.
  sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (sdl.Init(SDL_INIT_VIDEO) != 0) {
    why = std::string("no display (") + sdl.GetError() + ")";
    return nullptr;
  }
  const char* driver = sdl.GetCurrentVideoDriver();
  if (!driverAsked && (driver == nullptr || invisible_driver(driver))) {
    why = "no display";
    sdl.Quit();
    return nullptr;
  }
  const Size screen = screen_size_from_environment();
  int scale = scale_setting();
  if (scale == 0) {
    SDL_DisplayMode mode{};
    // Twice the size only if it fits in both directions: a 640 by 480 screen needs a display of at
    // least 1280 by 960. If the display's mode cannot be read, the scale is 1.
    const bool roomy = sdl.GetDesktopDisplayMode(0, &mode) == 0 &&
                       mode.w >= AUTOMATIC_SCALE * screen.cx &&
                       mode.h >= AUTOMATIC_SCALE * screen.cy;
    scale = roomy ? AUTOMATIC_SCALE : 1;
  }
  const int width = static_cast<int>(screen.cx) * scale,
            height = static_cast<int>(screen.cy) * scale;
  SDL_Window* window = sdl.CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Renderer* renderer = window != nullptr ? sdl.CreateRenderer(window, -1, 0) : nullptr;
  // RGB888 takes 32 bits a pixel in SDL, and show() passes rows of render::Rgb unconverted, so the
  // two layouts have to agree.
  SDL_Texture* texture =
      renderer != nullptr
          ? sdl.CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              static_cast<int>(screen.cx), static_cast<int>(screen.cy))
          : nullptr;
  // Each step yields null when the one before it failed, so this single test covers the window,
  // the renderer and the texture.
  if (texture == nullptr) {
    // The message is copied before the clean-up calls, which could replace it.
    why = std::string("no window opens (") + sdl.GetError() + ")";
    if (renderer != nullptr) sdl.DestroyRenderer(renderer);
    if (window != nullptr) sdl.DestroyWindow(window);
    sdl.Quit();
    return nullptr;
  }
  // From here the backend owns the three SDL objects and frees them in shutdown(). Moving the
  // pointer leaves the library object in place, so its api() stays valid.
  return std::make_unique<GuiBackend>(std::move(library), window, renderer, texture, screen, scale);
}

}  // namespace korvi::platform

// The graphical face: a full redraw of the emulated screen (the wizard with
// its painting and a full message list, 1024 by 768) by the renderer, and the
// installer's start-up until its first frame is on screen with KORVI_UI=gui
// (the first KORVI_SNAPSHOT picture, written right after the first frame is
// shown; under an X server when DISPLAY is set, else on SDL's dummy driver).
//
//   KORVI_BENCH_INSTALLER=build/sample/sample-setup.exe build-bench/bench/gui_bench
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/api/pmgpi.h"
#include "platform/render/framebuffer.h"
#include "platform/render/screen_renderer.h"
#include "ui/res/resources.h"

namespace {

using namespace korvi::platform;
namespace fs = std::filesystem;

// Measures two costs of the graphical face. The redraw benchmark builds a wizard dialog in memory
// from the installer's own template and renders it again and again into one framebuffer. The
// start-up benchmark launches the installer as a child process, polls a snapshot folder until a
// file appears there, and reports that span as manual time before killing the child.
constexpr LONG DIALOG_UNIT_PIXELS = 2;

Dialog wizard() {
  Dialog dialog;
  dialog.frame = {288, 228, 448, 312};
  dialog.caption = "KORVI Installer";
  const auto& items = korvi::wizard_template().items;
  // Item 0 of the template describes the dialog's frame, so the controls are taken from item 1 on.
  dialog.frameFlags = items[0].frameFlags;
  HWND next = 100;
  for (std::size_t i = 1; i < items.size(); ++i) {
    Control control;
    control.controlClass = items[i].controlClass;
    control.id = items[i].id;
    control.hwnd = ++next;
    // A template item may have no text; assigning a null pointer to a string would be undefined
    // behaviour.
    control.text = items[i].text != nullptr ? items[i].text : "";
    control.style = items[i].style;
    // Template coordinates are scaled to pixels: an item at x 10 with a width of 50 lands at 20
    // and is 100 wide.
    control.rect = {items[i].x * DIALOG_UNIT_PIXELS, items[i].y * DIALOG_UNIT_PIXELS,
                    items[i].cx * DIALOG_UNIT_PIXELS, items[i].cy * DIALOG_UNIT_PIXELS};
    control.resource = items[i].resource;
    if (control.controlClass == ControlClass::ListBox)
      for (int line = 0; line < 40; ++line)
        control.items.push_back("Copy of 7112 bytes for C:\\APPS\\TALLY\\TALLY" +
                                std::to_string(line) + ".EXE done.");
    dialog.controls.push_back(control);
  }
  // Fills in what the drawing operations share; the two borders get their background, thickness
  // and flags afterwards.
  auto op = [](DrawKind kind, LONG x1, LONG y1, LONG x2, LONG y2, LONG colour) {
    DrawOp d;
    d.kind = kind, d.x1 = x1, d.y1 = y1, d.x2 = x2, d.y2 = y2, d.colour = colour, d.fill = true;
    return d;
  };
  DrawOp outer = op(DrawKind::Border, 0, 0, 448, 312, SYSCLR_ACTIVETITLETEXTBGND);
  outer.background = SYSCLR_ACTIVETITLETEXTBGND, outer.cx = outer.cy = 4, outer.flags = DB_STANDARD;
  DrawOp panel = op(DrawKind::Border, 4, 3, 444, 292, CLR_DARKGRAY);
  panel.background = CLR_WHITE, panel.cx = panel.cy = 6, panel.flags = DB_DEPRESSED;
  dialog.drawing = {outer,
                    panel,
                    op(DrawKind::Box, 10, 9, 437, 285, SYSCLR_DIALOGBACKGROUND),
                    op(DrawKind::Line, 10, 44, 437, 44, CLR_WHITE),
                    op(DrawKind::Line, 10, 43, 437, 43, CLR_WHITE),
                    op(DrawKind::Line, 10, 64, 437, 64, CLR_DARKGRAY),
                    op(DrawKind::Line, 10, 63, 437, 63, CLR_DARKGRAY),
                    op(DrawKind::Box, 10, 45, 224, 62, CLR_GREEN)};
  dialog.focus = 3;
  return dialog;
}

void BM_FullScreenRedraw(benchmark::State& state) {
  Dialog dialog = wizard();
  Desktop desktop;
  // The desktop holds a pointer to the dialog, so the dialog has to outlive every redraw.
  desktop.stack = {&dialog};
  desktop.screen = {1024, 768};
  ViewState view;
  render::Framebuffer screen(1024, 768);
  for (auto _ : state) {
    render::render_screen(desktop, view, screen);
    benchmark::DoNotOptimize(screen.pixels().data());
  }
  // A rate counter is divided by the elapsed time, which turns the iteration count into frames per
  // second.
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FullScreenRedraw)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstWindow(benchmark::State& state) {
  const char* installer = std::getenv("KORVI_BENCH_INSTALLER");
  if (installer == nullptr || !fs::exists(installer)) {
    state.SkipWithError("KORVI_BENCH_INSTALLER names no installer file");
    return;
  }
  const fs::path work = fs::temp_directory_path() / ("korvi-gui-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    // The wait below ends as soon as the pictures folder holds anything, so a picture left from
    // the previous pass would end it at once.
    fs::remove_all(work);
    fs::create_directories(work / "pictures");
    // The clock starts before the fork, so creating the process and loading the program count as
    // start-up.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      setenv("KORVI_UI", "gui", 1);
      setenv("KORVI_SCALE", "1", 1);
      setenv("KORVI_ROOT", (work / "machine").c_str(), 1);
      setenv("KORVI_SNAPSHOT", (work / "pictures").c_str(), 1);
      if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
      execl(installer, installer, static_cast<char*>(nullptr));
      // Reached only when the exec fails. _exit leaves without running the exit handlers or
      // flushing the buffers copied from the parent.
      _exit(127);
    }
    // The folder is polled every 200 microseconds, which bounds the precision of the result. The
    // non-blocking waitpid notices an installer that ends early, which would otherwise keep this
    // loop waiting forever.
    while (fs::is_empty(work / "pictures")) {
      if (waitpid(child, nullptr, WNOHANG) == child) {
        state.SkipWithError("the installer ended before its first frame");
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The time is taken before the child is killed and the folders are removed, so neither counts.
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  fs::remove_all(work);
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();

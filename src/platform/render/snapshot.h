// Pictures of the emulated screen as PNG files (KORVI_SNAPSHOT=DIR): one each
// time input is awaited on a screen that changed since the last picture, and
// one when the run ends, numbered in order and named for what waits
// ("0001-dialog-100.png", "0002-msgbox.png", ..., "0009-exit.png").
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/backend/window_model.h"
#include "platform/render/framebuffer.h"
#include "platform/presentation/view_state.h"

namespace korvi::platform::render {

// Writes `picture` as an 8-bit RGB PNG; false when the file cannot be written.
bool write_png(const Framebuffer& picture, const std::string& path);

// What a picture is named for: the dialog that waits ("dialog-100",
// "msgbox", "filedlg-256"), or "desktop" when none does.
std::string snapshot_label(const Desktop& desktop);

class SnapshotSeries {
 public:
  explicit SnapshotSeries(std::string directory);
  // Writes `picture` when it differs from the last one written.
  void offer(const Framebuffer& picture, const std::string& label);
  // Writes `picture` whatever it shows.
  void write(const Framebuffer& picture, const std::string& label);
  int written() const { return count_; }

 private:
  std::string directory_;
  int count_ = 0;
  std::optional<Framebuffer> last_;
  bool failed_ = false;
};

// The series KORVI_SNAPSHOT asks for, if it is set and not empty.
std::optional<SnapshotSeries> snapshot_series_from_environment();

}  // namespace korvi::platform::render

namespace korvi::platform::render {

// Renders the desktop for a series: each time input is awaited, and once at
// the end of the run (the desktop as last seen).
class ScreenRecorder {
 public:
  ScreenRecorder(SnapshotSeries series, Size screen)
      : series_(std::move(series)), screen_(screen) {}
  void awaiting(const Desktop& desktop);
  void at_exit();

 private:
  Framebuffer render(const Desktop& desktop);
  SnapshotSeries series_;
  Size screen_;
  ViewState view_;
  const Desktop* last_ = nullptr;
  bool finished_ = false;
};

}  // namespace korvi::platform::render

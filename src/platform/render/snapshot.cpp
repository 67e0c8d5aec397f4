/*
 * Turns rendered screens of the desktop into numbered PNG files. ScreenRecorder paints a Desktop
 * into a fresh Framebuffer and hands it to its SnapshotSeries, which drops an offered picture
 * equal to the previous one, numbers the rest and writes them through write_png. The recorder
 * keeps a pointer to the desktop it saw last, so that desktop must still exist when at_exit paints
 * it once more.
 */
#include "platform/render/snapshot.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/files/host_path.h"
#include "platform/render/screen_renderer.h"

namespace korvi::platform::render {
namespace {

constexpr int RGB_CHANNELS = 3;
constexpr int NUMBER_DIGITS = 4;
constexpr unsigned BYTE_MASK = 0xff;
constexpr int RED_SHIFT = 16;
constexpr int GREEN_SHIFT = 8;

std::string numbered_name(int number, const std::string& label) {
  std::string digits = std::to_string(number);
  // Pads on the left, so 7 becomes 0007; a number of five digits or more stays whole, and the size
  // check keeps the unsigned subtraction from wrapping.
  if (digits.size() < NUMBER_DIGITS) digits.insert(0, NUMBER_DIGITS - digits.size(), '0');
  return digits + "-" + label + ".png";
}

}  // namespace

bool write_png(const Framebuffer& picture, const std::string& path) {
  std::vector<unsigned char> bytes;
  bytes.reserve(picture.pixels().size() * RGB_CHANNELS);
  for (Rgb pixel : picture.pixels()) {
    bytes.push_back(static_cast<unsigned char>((pixel >> RED_SHIFT) & BYTE_MASK));
    bytes.push_back(static_cast<unsigned char>((pixel >> GREEN_SHIFT) & BYTE_MASK));
    bytes.push_back(static_cast<unsigned char>(pixel & BYTE_MASK));
  }
  // A snapshot is written while the run waits for the person: the fastest
  // compression and no per-row filter search, the same pixels (a screen is
  // mostly runs of one colour, which compress well without them).
  stbi_write_png_compression_level = 1;
  stbi_write_force_png_filter = 0;
  // The stride is exactly three bytes a pixel because the rows are packed without padding.
  return stbi_write_png(path.c_str(), picture.width(), picture.height(), RGB_CHANNELS, bytes.data(),
                        picture.width() * RGB_CHANNELS) != 0;
}

std::string snapshot_label(const Desktop& desktop) {
  if (desktop.stack.empty()) return "desktop";
  const Dialog& dialog = *desktop.stack.back();
  switch (dialog.kind) {
    case DialogKind::MessageBox: return "msgbox";
    case DialogKind::FileDialog: return "filedlg-" + std::to_string(dialog.templateId);
    case DialogKind::Template: break;
  }
  return "dialog-" + std::to_string(dialog.templateId);
}

SnapshotSeries::SnapshotSeries(std::string directory) : directory_(std::move(directory)) {}

void SnapshotSeries::offer(const Framebuffer& picture, const std::string& label) {
  if (last_ && *last_ == picture) return;
  write(picture, label);
}

void SnapshotSeries::write(const Framebuffer& picture, const std::string& label) {
  // Kept before the failure check, so offer compares with the newest picture whether or not a file
  // came of it.
  last_ = picture;
  if (failed_) return;
  host_path::make_folders(directory_);
  const std::string path = host_path::joined(directory_, numbered_name(++count_, label));
  if (!write_png(picture, path)) {
    // Said once; the run goes on without pictures.
    std::fprintf(stderr, "korvinst: cannot write the snapshot %s\n", path.c_str());
    failed_ = true;
  }
}

std::optional<SnapshotSeries> snapshot_series_from_environment() {
  const char* directory = std::getenv("KORVI_SNAPSHOT");
  if (directory == nullptr || *directory == '\0') return std::nullopt;
  return SnapshotSeries(directory);
}

Framebuffer ScreenRecorder::render(const Desktop& desktop) {
  Framebuffer picture(static_cast<int>(screen_.cx), static_cast<int>(screen_.cy));
  // view_ lives as long as the recorder, so scroll positions that the renderer adjusts carry over
  // to the next picture.
  render_screen(desktop, view_, picture);
  return picture;
}

void ScreenRecorder::awaiting(const Desktop& desktop) {
  last_ = &desktop;
  series_.offer(render(desktop), snapshot_label(desktop));
}

void ScreenRecorder::at_exit() {
  if (finished_ || last_ == nullptr) return;
  finished_ = true;
  // Uses write rather than offer: the exit picture is wanted even when it equals the last one.
  series_.write(render(*last_), "exit");
}

}  // namespace korvi::platform::render

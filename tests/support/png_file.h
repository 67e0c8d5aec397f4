// Reading back the PNG snapshots the program writes.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/render/framebuffer.h"

namespace korvi_test {

// The picture in `path` as RGB pixels; nothing when it is no readable PNG.
std::optional<korvi::platform::render::Framebuffer> read_png(const std::filesystem::path& path);

// The PNG files of a snapshot folder, sorted by name.
std::vector<std::filesystem::path> snapshot_files(const std::filesystem::path& folder);

}  // namespace korvi_test

/*
 * Decodes PNG files with stb_image, whose implementation is compiled into this source through the
 * macro below, and lists the snapshots in a folder.
 */
#include "support/png_file.h"

#include <algorithm>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace korvi_test {

using korvi::platform::render::Framebuffer;
using korvi::platform::render::Rgb;

std::optional<Framebuffer> read_png(const std::filesystem::path& path) {
  int width = 0, height = 0, channels = 0;
  // The last argument asks for three channels whatever the file holds, so a pixel is always 3
  // bytes and a row 3 * width.
  unsigned char* bytes = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (bytes == nullptr) return std::nullopt;
  Framebuffer picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const unsigned char* p =
          bytes + 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x));
      // Packs red into the high byte: the bytes 1, 2, 3 become 0x010203.
      picture.set(x, y, static_cast<Rgb>(p[0]) << 16 | static_cast<Rgb>(p[1]) << 8 | p[2]);
    }
  stbi_image_free(bytes);
  return picture;
}

std::vector<std::filesystem::path> snapshot_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // A missing folder answers an empty list; iterating it would throw.
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  // Directory iteration has no specified order.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace korvi_test

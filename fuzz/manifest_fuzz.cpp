// korvpack's manifest reader over arbitrary text, with `encoding = utf-8`
// and its conversion into code page 850 reached: the input is the manifest,
// then after a zero byte the file intro.txt, after another one licence.txt
// (both beside the manifest). Never a crash; an error names the manifest or
// a text file with a line; a manifest taken fits what an installer holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout.h"
#include "korvpack/manifest_file.h"
#include "korvpack/pack_manifest.h"

#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
namespace layout = korvi::layout;

// The manifest's folder, for the whole fuzzing process; removed when it ends.
struct Folder {
  fs::path path = scratch_folder() / ("korvi-manifest-fuzz-" + std::to_string(::getpid()));
  Folder() { fs::create_directories(path); }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// The next piece of `rest` up to a zero byte (or the end), taken off it.
std::string_view next_piece(std::string_view& rest) {
  const std::size_t zero = rest.find('\0');
  const std::string_view piece = rest.substr(0, zero);
  rest = zero == std::string_view::npos ? std::string_view{} : rest.substr(zero + 1);
  return piece;
}

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "manifest_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Folder folder;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view text = next_piece(rest);
  const std::string_view intro = next_piece(rest);
  const std::string_view licence = next_piece(rest);
  std::ofstream(folder.path / "intro.txt", std::ios::binary | std::ios::trunc) << intro;
  std::ofstream(folder.path / "licence.txt", std::ios::binary | std::ios::trunc) << licence;

  korvpack::PackManifest manifest;
  std::vector<std::string> warnings;
  const std::string error =
      korvpack::parse_manifest(text, folder.path, "product.manifest", manifest, &warnings).text();
  if (!error.empty()) {
    check(error.starts_with("product.manifest:") ||
              error.starts_with((folder.path / "intro.txt").string() + ":") ||
              error.starts_with((folder.path / "licence.txt").string() + ":"),
          "an error that names no file");
    return 0;
  }
  check(manifest.title.size() <= layout::MAX_SHORT_TEXT, "a title too long");
  check(manifest.defaultDir.size() <= layout::MAX_SHORT_TEXT, "a directory too long");
  check(manifest.intro.size() <= layout::MAX_DISPLAY_TEXT, "an introduction too long");
  check(manifest.licence.size() <= layout::MAX_DISPLAY_TEXT, "a licence too long");
  check(manifest.files.size() <= layout::MAX_FILES, "too many files");
  for (const korvpack::PackFile& file : manifest.files) {
    check(file.name.size() + 2 + file.title.size() <= layout::MAX_SHORT_TEXT,
          "a file record too long");
  }
  return 0;
}

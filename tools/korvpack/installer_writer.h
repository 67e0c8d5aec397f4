// Writing an installer file: the stub (the installer program), PAYLOAD_MAGIC,
// the title, introduction, licence and default-directory records, a
// file-name and a file-data record per file, and the self-check trailer.
//
// Typical use in a test:
//
//   korvpack::PackManifest m;
//   m.title = "App"; m.intro = "Hello\r\n"; m.licence = "Free\r\n"; m.defaultDir = "\\APPS\\APP";
//   m.files.push_back(korvpack::file_from_contents("APP.EXE", 'P', "App", "data", 0x40000000));
//   korvpack::BuildOptions o; o.stubBytes = "stub";
//   korvpack::BuildReport r = korvpack::build_installer(m, o, dir / "app-setup.exe");
//
// For deliberately broken files, compose bytes with records.h and write them
// with write_host_file().
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/layout.h"
#include "korvpack/pack_manifest.h"
#include "korvpack/raw_deflate.h"
#include "platform/host/problem.h"

namespace korvpack {

struct BuildOptions {
  std::filesystem::path stubPath;        // the installer program to copy in front
  std::optional<std::string> stubBytes;  // or its bytes themselves (tests)
  int level = BEST_COMPRESSION;          // zlib level, 0 to 9
  bool best = false;                     // libdeflate's slowest level instead
  unsigned threads = 1;                  // compressing threads (raw_deflate.h)
  // Source files' modification times later than this become this time
  // (SOURCE_DATE_EPOCH: builds of the same inputs give the same bytes).
  std::optional<std::uint32_t> latestTimeStamp;
  // Called as the files' bytes are read: all bytes read so far, and the
  // installed name of the file being packed (the progress line).
  std::function<void(std::uint64_t read, const std::string& name)> onRead;
  // The output must stay below this size; lowered by tests of the limit.
  std::uint64_t sizeLimit = korvi::layout::MAX_INSTALLER_SIZE;
};

// One record as written, for reports and tests.
struct WrittenRecord {
  std::uint32_t tag = 0;
  std::uint32_t position = 0;  // of the record's tag
  std::uint32_t length = 0;    // total length, tag and length field included
};

struct BuildReport {
  korvi::Problem problem;  // names the offending input; empty when built
  int line = 0;            // the manifest line of the setting at fault; 0 when none
  std::uint64_t size = 0;  // of the whole installer file
  std::uint32_t payloadHead = 0;
  std::uint64_t bytesRead = 0;         // of the files, before compression
  std::vector<WrittenRecord> records;  // in file order
};

// Why `out` cannot be written: it is one of the build's own inputs (the
// introduction, licence, stub or a source, by device and inode), which it
// would replace. Empty when it is none of them.
korvi::Problem output_clash(const PackManifest& manifest, const BuildOptions& options,
                            const std::filesystem::path& out);

// Checks the manifest and the output, then writes the installer file beside `out` and
// renames it into place, executable. On any error nothing new is left at
// `out` (a file already there stays as it was).
BuildReport build_installer(const PackManifest& manifest, const BuildOptions& options,
                            const std::filesystem::path& out);

// The host path of the korvinst program beside the running executable.
std::filesystem::path default_stub_path();

// Writes `bytes` to a host file (mode 755); false on failure.
bool write_host_file(const std::filesystem::path& path, std::string_view bytes);
bool write_host_file(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace korvpack

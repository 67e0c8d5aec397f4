// The payload directory reader over arbitrary installer files: the walk
// never reads outside the file, never crashes, and what it enters into the
// manifest lies inside the records in front of the trailer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/layout.h"
#include "core/process_records.h"
#include "core/shared_state.h"
#include "payload/install_manifest.h"
#include "payload/payload_reader.h"

namespace {

struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

void check(bool holds) {
  if (!holds) std::abort();
}

bool inside(std::uint32_t pos, std::uint32_t size, std::size_t limit) {
  return std::uint64_t{pos} + size <= limit;
}

void check_manifest(const korvi::InstallManifest& manifest, std::size_t fileSize) {
  using korvi::InstallManifest;
  const std::size_t recordsEnd =
      fileSize >= korvi::layout::TRAILER_SIZE ? fileSize - korvi::layout::TRAILER_SIZE : 0;
  check(manifest.lastEntry == InstallManifest::NO_ENTRY ||
        (manifest.lastEntry >= 0 && manifest.lastEntry < InstallManifest::ENTRY_COUNT));
  for (std::int32_t i = 0; i < InstallManifest::ENTRY_COUNT; ++i) {
    const korvi::ManifestEntry& entry = manifest.entries[i];
    if (i > manifest.lastEntry || manifest.lastEntry == InstallManifest::NO_ENTRY) {
      check(!entry.name && !entry.title);
      continue;
    }
    check(inside(entry.dataPos, entry.dataSize, recordsEnd));
    if (entry.name) check(std::strlen(entry.name.get()) < fileSize);
    if (entry.title) check(std::strlen(entry.title.get()) < fileSize);
  }
  check(inside(manifest.introPos, manifest.introSize, recordsEnd));
  check(inside(manifest.licencePos, manifest.licenceSize, recordsEnd));
  check(inside(manifest.defaultDirPos, manifest.defaultDirSize, recordsEnd));
  if (manifest.titleText) {
    check(inside(manifest.titlePos, manifest.titleSize, recordsEnd));
    check(std::strlen(manifest.titleText.get()) <= manifest.titleSize);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // fmemopen wants a buffer even for an empty file.
  std::vector<unsigned char> bytes(data, data + size);
  bytes.push_back(0);
  std::unique_ptr<std::FILE, StreamCloser> file(fmemopen(bytes.data(), size, "rb"));
  if (!file) return 0;

  korvi::SharedState state;
  korvi::sharedState = &state;
  // With no wizard dialog the walk's texts go nowhere, which is all this needs.
  korvi::wizardDialog = NULLHANDLE;
  korvi::InstallManifest* manifest = korvi::create_install_manifest();
  if (manifest == nullptr) return 0;
  korvi::read_payload_directory(*manifest, file.get());
  check_manifest(*manifest, size);
  korvi::destroy_install_manifest();
  korvi::sharedState = nullptr;
  return 0;
}

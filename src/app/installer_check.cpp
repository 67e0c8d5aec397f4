#include "app/installer_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/crc16.h"
#include "core/shared_state.h"
#include "core/layout.h"
#include "platform/api/crt.h"

namespace korvi {

namespace {

constexpr char EXE_SUFFIX[] = ".EXE";
constexpr std::size_t EXE_SUFFIX_LENGTH = sizeof(EXE_SUFFIX) - 1;
// A name whose fourth-last character is '.' already has a three-letter extension.
constexpr std::size_t EXTENSION_DOT_FROM_END = 4;

// Everything one run of the check needs, released together at its end (on
// the heap: the buffer is too large for the stack).
struct CheckStorage {
  std::uint16_t crc = 0;
  unsigned char buffer[CHECK_BUFFER_SIZE];
  unsigned char trailer[layout::TRAILER_SIZE];
  Crc16Table table;
};

struct StreamCloser {
  void operator()(std::FILE* stream) const { crt::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

bool has_extension(const char* name, std::size_t length) {
  return length >= EXTENSION_DOT_FROM_END && name[length - EXTENSION_DOT_FROM_END] == '.';
}

bool read_trailer(std::FILE* stream, unsigned char* trailer) {
  return crt::fread(trailer, 1, layout::TRAILER_SIZE, stream) == layout::TRAILER_SIZE;
}

bool has_marker(const unsigned char* trailer) {
  return std::strncmp(reinterpret_cast<const char*>(trailer), layout::TRAILER_MARKER.data(),
                      layout::TRAILER_MARKER_COMPARED) == 0;
}

// Runs exactly `covered` bytes from the start of the file through the CRC,
// in blocks of CHECK_BUFFER_SIZE; answers how many bytes were missing.
long crc_of_covered_bytes(std::FILE* stream, long covered, CheckStorage& storage) {
  storage.table = build_crc16_table();
  storage.crc = 0;
  if (crt::fseek(stream, 0, SEEK_SET) != 0) return covered;
  long remaining = covered;
  for (;;) {
    const auto wanted = static_cast<std::size_t>(std::min<long>(remaining, CHECK_BUFFER_SIZE));
    const std::size_t delivered = crt::fread(storage.buffer, 1, wanted, stream);
    if (delivered == 0) break;
    remaining -= static_cast<long>(delivered);
    storage.crc = update_crc16(storage.table, storage.crc, storage.buffer, delivered);
  }
  return remaining;
}

CheckResult check_open_file(std::FILE* stream, CheckStorage& storage) {
  if (crt::fseek(stream, 0, SEEK_END) != 0) return CheckResult::Mismatch;
  const long length = crt::ftell(stream);
  // A file shorter than a trailer has none.
  if (length < static_cast<long>(layout::TRAILER_SIZE)) return CheckResult::Mismatch;
  const long covered = length - static_cast<long>(layout::TRAILER_SIZE);
  if (crt::fseek(stream, covered, SEEK_SET) != 0 || !read_trailer(stream, storage.trailer) ||
      !has_marker(storage.trailer)) {
    return CheckResult::Mismatch;
  }
  if (covered == 0) return CheckResult::CannotOpen;

  const long missing = crc_of_covered_bytes(stream, covered, storage);
  // The position now stands at the trailer. A file that shrank while it was
  // read leaves bytes missing and the position elsewhere: it cannot pass.
  if (missing != 0 || !read_trailer(stream, storage.trailer)) return CheckResult::Mismatch;

  const bool crcMatches = layout::read_u16(storage.trailer + layout::TRAILER_CRC_OFFSET) == storage.crc;
  const bool lengthMatches =
      layout::read_u32(storage.trailer + layout::TRAILER_LENGTH_OFFSET) == static_cast<std::uint32_t>(covered);
  return crcMatches && lengthMatches ? CheckResult::Ok : CheckResult::Mismatch;
}

}  // namespace

InstallerFileOpening open_installer_file(const char* programName, char* targetPath) {
  InstallerFileOpening opening;
  // An empty name names no file either.
  if (programName == nullptr || programName[0] == '\0') {
    opening.result = CheckResult::NoName;
    return opening;
  }
  if (std::FILE* stream = crt::fopen(programName, "rb")) {
    opening = {stream, programName, CheckResult::Ok};
    return opening;
  }
  const std::size_t length = std::strlen(programName);
  if (has_extension(programName, length)) return opening;
  // The name and its suffix must leave room for the terminator.
  if (length + EXE_SUFFIX_LENGTH >= static_cast<std::size_t>(TARGET_PATH_SIZE)) return opening;
  std::memcpy(targetPath, programName, length);
  std::memcpy(targetPath + length, EXE_SUFFIX, EXE_SUFFIX_LENGTH + 1);
  if (std::FILE* stream = crt::fopen(targetPath, "rb")) opening = {stream, targetPath, CheckResult::Ok};
  return opening;
}

CheckResult check_installer_file(const char* programName, char* targetPath) {
  std::unique_ptr<CheckStorage> storage(new (std::nothrow) CheckStorage);
  if (!storage) return CheckResult::NoMemory;
  const InstallerFileOpening opening = open_installer_file(programName, targetPath);
  if (opening.result != CheckResult::Ok) return opening.result;
  Stream stream(opening.stream);
  return check_open_file(stream.get(), *storage);
}

CheckResult check_installer_file(const char* programName) {
  if (sharedState != nullptr) return check_installer_file(programName, sharedState->targetPath);
  char ownTargetPath[TARGET_PATH_SIZE] = {};
  return check_installer_file(programName, ownTargetPath);
}

}  // namespace korvi

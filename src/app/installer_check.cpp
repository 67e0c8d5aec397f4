#include "app/installer_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "core/crc16_paths.h"
#include "core/shared_state.h"
#include "payload/trailer_check.h"
#include "platform/api/crt.h"

namespace korvi {

namespace {

constexpr char EXE_SUFFIX[] = ".EXE";
constexpr std::size_t EXE_SUFFIX_LENGTH = sizeof(EXE_SUFFIX) - 1;
// A name whose fourth-last character is '.' already has a three-letter extension.
constexpr std::size_t EXTENSION_DOT_FROM_END = 4;

// The system copies a file's bytes four times slower into a buffer that
// starts 16 bytes past a page boundary (where the C library puts an
// allocation this large, which it maps on its own) than into one that starts
// on a page boundary.
constexpr std::size_t PAGE_ALIGNMENT = 4096;

// Everything one run of the check needs, released together at its end (on
// the heap: the buffer is too large for the stack).
struct CheckStorage {
  alignas(PAGE_ALIGNMENT) unsigned char buffer[CHECK_BUFFER_SIZE];
  alignas(PAGE_ALIGNMENT) unsigned char backBuffer[CHECK_BUFFER_SIZE];
  payload::TrailerCheckStorage check;
};

struct StreamCloser {
  void operator()(std::FILE* stream) const { crt::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

// The installer file through the platform's C library calls.
class CheckedFile final : public payload::SequentialSource {
 public:
  explicit CheckedFile(std::FILE* stream) : stream_(stream) {}

  bool seek(std::uint64_t position) override {
    return crt::fseek(stream_, static_cast<long>(position), SEEK_SET) == 0;
  }
  std::size_t read(void* buffer, std::size_t size) override {
    return crt::fread(buffer, 1, size, stream_);
  }

 private:
  std::FILE* stream_;
};

bool has_extension(const char* name, std::size_t length) {
  return length >= EXTENSION_DOT_FROM_END && name[length - EXTENSION_DOT_FROM_END] == '.';
}

// The back half of a large file is read through a stream of its own on the
// same name (see check_trailer); without one the check reads on one thread.
CheckResult check_open_file(const InstallerFileOpening& opening, Crc16Path path,
                            CheckStorage& storage) {
  std::FILE* stream = opening.stream;
  if (crt::fseek(stream, 0, SEEK_END) != 0) return CheckResult::Mismatch;
  const long length = crt::ftell(stream);
  if (length < 0) return CheckResult::Mismatch;
  storage.check.buffer = storage.buffer;
  storage.check.bufferSize = sizeof storage.buffer;
  storage.check.backBuffer = storage.backBuffer;
  storage.check.path = path;
  CheckedFile file(stream);
  const bool split = static_cast<std::uint64_t>(length) >= payload::SPLIT_CHECK_FROM;
  const Stream backStream(split ? crt::fopen(opening.name, "rb") : nullptr);
  std::optional<CheckedFile> back;
  if (backStream) back.emplace(backStream.get());
  switch (payload::check_trailer(file, static_cast<std::uint64_t>(length), storage.check,
                                 back ? &*back : nullptr)
              .verdict) {
    case payload::TrailerVerdict::Match: return CheckResult::Ok;
    case payload::TrailerVerdict::NothingCovered: return CheckResult::CannotOpen;
    default: return CheckResult::Mismatch;
  }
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
  if (std::FILE* stream = crt::fopen(targetPath, "rb"))
    opening = {stream, targetPath, CheckResult::Ok};
  return opening;
}

CheckResult check_installer_file(const char* programName, char* targetPath, Crc16Path path) {
  std::unique_ptr<CheckStorage> storage(new (std::nothrow) CheckStorage);
  if (!storage) return CheckResult::NoMemory;
  const InstallerFileOpening opening = open_installer_file(programName, targetPath);
  if (opening.result != CheckResult::Ok) return opening.result;
  const Stream stream(opening.stream);
  return check_open_file(opening, path, *storage);
}

CheckResult check_installer_file(const char* programName, char* targetPath) {
  return check_installer_file(programName, targetPath, fastest_crc16_path());
}

CheckResult check_installer_file(const char* programName) {
  if (sharedState != nullptr) return check_installer_file(programName, sharedState->targetPath);
  char ownTargetPath[TARGET_PATH_SIZE] = {};
  return check_installer_file(programName, ownTargetPath);
}

}  // namespace korvi

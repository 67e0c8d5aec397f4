#include "ui/failure_line.h"

#include <cstdint>

#include "core/limits.h"
#include "platform/api/crt.h"

namespace korvi {
namespace {

constexpr const char* PATH_TOO_LONG_REASON = " (its path is longer than 399 characters)";
static_assert(mentions(PATH_TOO_LONG_REASON, MAX_OUTPUT_PATH_LENGTH));
constexpr const char* NO_MEMORY_REASON = " (there was not enough memory to unpack it)";

}  // namespace

std::string failure_line(const ManifestEntry& entry, const ExtractionOutcome& outcome,
                         const char* targetPath) {
  const std::string name = entry.name ? entry.name.get() : "";
  const std::string path = std::string(targetPath) + name;
  switch (outcome.failure) {
    case ExtractionFailure::NoName: return "Not installed: a file without name";
    case ExtractionFailure::UnsafeName:
      return "Not installed: " + name + " (its name leads outside the target directory)";
    case ExtractionFailure::PathTooLong: return "Not installed: " + name + PATH_TOO_LONG_REASON;
    case ExtractionFailure::NotCreated:
      // The host's reason tells a full disk from a folder in the way.
      return "Not installed: " + path + " (the file could not be created" +
             (outcome.hostError != 0 ? ": " + crt::error_text(outcome.hostError) : "") + ")";
    case ExtractionFailure::NoMemory: return "Not installed: " + path + NO_MEMORY_REASON;
    case ExtractionFailure::StreamFailed:
      // A decode table that could not be had mid-stream leaves what was
      // written so far: the data is sound, the memory ran out.
      if (outcome.decodeResult == deflate::DecodeResult::NoMemory) {
        return "Incomplete: " + path + NO_MEMORY_REASON;
      }
      return "Incomplete: " + path + " (its packed data is damaged, decoder result " +
             std::to_string(static_cast<std::int32_t>(outcome.decodeResult)) + ")";
    case ExtractionFailure::WriteFailed:
      return "Incomplete: " + path + " (writing failed, the disk may be full)";
    case ExtractionFailure::None: break;
  }
  return {};
}

}  // namespace korvi

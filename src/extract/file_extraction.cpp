#include "extract/file_extraction.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/input_buffer.h"
#include "core/limits.h"
#include "core/shared_state.h"
#include "core/wizard_view.h"
#include "extract/deflate/decoder.h"
#include "payload/entry_name.h"
#include "platform/api/crt.h"

namespace korvi {

// The decoder is handed the compressed-input buffer whole.
static_assert(COMPRESSED_INPUT_SIZE == static_cast<std::size_t>(deflate::INPUT_BUFFER_SIZE));

namespace {

constexpr const char* INSTALLING = "Installing ";
constexpr const char* COPY_OF = "Copy of ";
constexpr const char* BYTES_FOR = " bytes for ";
constexpr const char* DONE = " done.";
constexpr const char* NO_NAME_TEXT = "A file of the package has no name and is not installed";
constexpr const char* UNSAFE_NAME_TEXT =
    "Refused the file name [%s]: it would be written outside the target directory";
constexpr const char* PATH_TOO_LONG_TEXT =
    "Refused the file [%s]: its path would be longer than 399 characters";
static_assert(mentions(PATH_TOO_LONG_TEXT, MAX_OUTPUT_PATH_LENGTH));

constexpr long ACCESS_TIME = 0;  // 1970-01-01 00:00:00, as the installer always sets it

// The entry being extracted; the decoder's callbacks act on it.
struct ExtractionContext {
  InstallManifest* manifest = nullptr;
  std::FILE* input = nullptr;
};

bool seek_packed(void* context, std::uint32_t position) {
  auto* current = static_cast<ExtractionContext*>(context);
  return crt::fseek(current->input, static_cast<long>(position), SEEK_SET) == 0;
}

// The entry's stream, never past its packedSize (decode_entry's bound).
std::size_t read_packed(void* context, unsigned char* buffer, std::size_t count) {
  auto* current = static_cast<ExtractionContext*>(context);
  const std::size_t got = crt::fread(buffer, 1, count, current->input);
  current->manifest->packedRead += static_cast<std::uint32_t>(got);
  return got;
}

bool write_output(void* context, const unsigned char* bytes, std::size_t count) {
  auto* current = static_cast<ExtractionContext*>(context);
  const std::size_t written = crt::fwrite(bytes, 1, count, sharedState->outputFile);
  current->manifest->bytesWritten += written;
  return written == count;
}

std::string with_path(const char* format, const char* path) {
  std::string text(format);
  const std::size_t at = text.find("%s");
  text.replace(at, 2, path);
  return text;
}

// Closes the output file and clears outputFile on every way out.
struct OutputFile {
  explicit OutputFile(std::FILE* file) { sharedState->outputFile = file; }
  ~OutputFile() { close(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void close() {
    if (sharedState->outputFile != nullptr) crt::fclose(sharedState->outputFile);
    sharedState->outputFile = nullptr;
  }
};

// Releases the window on every way out, once.
struct DecodingWindow {
  explicit DecodingWindow(deflate::EntryDecoding& d) : decoding(d), held(d.begin()) {}
  ~DecodingWindow() { release(); }
  DecodingWindow(const DecodingWindow&) = delete;
  DecodingWindow& operator=(const DecodingWindow&) = delete;
  void release() {
    if (held) decoding.end();
    held = false;
  }
  deflate::EntryDecoding& decoding;
  bool held;
};

std::int64_t refuse(ExtractionOutcome& outcome, ExtractionFailure failure,
                    const std::string& line) {
  outcome.failure = failure;
  add_message_line(line.c_str());
  return 0;
}

}  // namespace

// The decoder of the extraction, reading into the compressed-input buffer.
struct FileExtraction::Decoding {
  ExtractionContext context;
  unsigned char* input;
  deflate::EntryDecoding decoding;
  Decoding(unsigned char* buffer, deflate::DecoderMemory memory)
      : input(buffer), decoding(buffer, memory) {}
};

FileExtraction::FileExtraction() : memory_(deflate::heap_memory()) {}
FileExtraction::FileExtraction(deflate::DecoderMemory memory) : memory_(memory) {}
FileExtraction::~FileExtraction() = default;

FileExtraction::Decoding* FileExtraction::decoding_for(unsigned char* buffer) {
  if (!decoding_ || decoding_->input != buffer)
    decoding_.reset(new (std::nothrow) Decoding(buffer, memory_));
  return decoding_.get();
}

std::int64_t FileExtraction::extract_entry(InstallManifest& manifest, std::FILE* installerFile,
                                           std::int32_t index, const char* targetPath,
                                           ExtractionOutcome* outcome) {
  ExtractionOutcome local;
  ExtractionOutcome& result = outcome != nullptr ? *outcome : local;
  result = ExtractionOutcome{};
  ManifestEntry& entry = manifest.entries[index];

  if (!entry.name || entry.name[0] == '\0') {
    return refuse(result, ExtractionFailure::NoName, NO_NAME_TEXT);
  }
  const char* name = entry.name.get();
  if (!is_safe_entry_name(name)) {
    return refuse(result, ExtractionFailure::UnsafeName, with_path(UNSAFE_NAME_TEXT, name));
  }
  const std::string outputPath = std::string(targetPath) + name;
  if (outputPath.size() > MAX_OUTPUT_PATH_LENGTH) {
    return refuse(result, ExtractionFailure::PathTooLong, with_path(PATH_TOO_LONG_TEXT, name));
  }

  add_message_line((INSTALLING + outputPath).c_str());

  Decoding* process = decoding_for(compressedInput);
  if (process == nullptr) {
    result.failure = ExtractionFailure::NoMemory;
    return 0;
  }
  DecodingWindow window(process->decoding);
  if (!window.held) {
    result.failure = ExtractionFailure::NoMemory;
    return 0;
  }
  OutputFile output(crt::fopen(outputPath.c_str(), "wb"));
  if (sharedState->outputFile == nullptr) {
    result.failure = ExtractionFailure::NotCreated;
    result.hostError = crt::error_number();
    return 0;
  }
  manifest.packedSize = entry.dataSize;
  manifest.packedRead = 0;
  manifest.bytesWritten = 0;
  process->context = {&manifest, installerFile};

  // Data that cannot be reached is data that cannot be decoded: the entry
  // ends as a stream that failed at its first byte.
  const deflate::EntryReader reader{seek_packed, read_packed, &process->context};
  const deflate::EntryWriter writer{write_output, &process->context};
  result.decodeResult =
      process->decoding.decode_entry(entry.dataPos, entry.dataSize, reader, writer);
  if (result.decodeResult == deflate::DecodeResult::WriteFailed) {
    result.failure = ExtractionFailure::WriteFailed;
  } else if (result.decodeResult != deflate::DecodeResult::Ok) {
    result.failure = ExtractionFailure::StreamFailed;
  }

  window.release();
  output.close();
  const crt::utimbuf times{ACCESS_TIME, static_cast<long>(entry.timeStamp)};
  // A file whose times cannot be set is whole all the same: it counts as
  // installed and the user is not told of it.
  crt::utime(outputPath.c_str(), &times);

  const auto written = static_cast<std::int64_t>(manifest.bytesWritten);
  add_message_line((COPY_OF + std::to_string(written) + BYTES_FOR + outputPath + DONE).c_str());
  return written;
}

}  // namespace korvi

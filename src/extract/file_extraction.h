// File extraction: writes one manifest entry into the target directory
// through the DEFLATE decoder, gives the file its stored modification time
// and reports the step in two message-list lines, "Installing %s" and
// "Copy of %i bytes for %s done.", each with the whole output path.
//
// Order for an entry: output path, first line, decoder window, output file
// (shared state block's outputFile), seek to the data, counters, decoding,
// window released, file closed, times set (access 0, modification the
// entry's timeStamp), second line.
//
// Entries that must not be written get one line instead and nothing is
// opened: no name, a name that would leave the target directory (a drive
// letter, a leading backslash or slash, the network form, a ".." part), or
// an output path of more than 399 characters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "extract/deflate/decoder.h"
#include "extract/deflate/decoder_memory.h"
#include "extract/deflate/entry_stream.h"
#include "payload/entry_name.h"
#include "payload/install_manifest.h"

namespace korvi {

enum class ExtractionFailure {
  None,          // decoded to the end and written whole
  NoName,        // the entry has no name: not extracted
  UnsafeName,    // the name would leave the target directory: refused
  PathTooLong,   // target directory and name exceed 399 characters: refused
  NotCreated,    // the output file could not be created
  NoMemory,      // the decoder or its window could not be had: nothing opened
  StreamFailed,  // the decoder ended with decodeResult (1, 2, 3)
  WriteFailed,   // a write transferred fewer bytes (a full disk)
};

struct ExtractionOutcome {
  ExtractionFailure failure = ExtractionFailure::None;
  deflate::DecodeResult decodeResult = deflate::DecodeResult::Ok;  // when the stream ran
  int hostError = 0;  // NotCreated: the C library's error number, 0 when it gave none
};

// One installation's extraction: it owns the decoder that all its entries
// are decoded with, made when the first entry needs it and released with
// the object, before start-up releases the compressed-input buffer.
class FileExtraction {
 public:
  FileExtraction();
  // Tests hand in memory that runs out, to reach the paths a full heap takes.
  explicit FileExtraction(deflate::DecoderMemory memory);
  ~FileExtraction();
  FileExtraction(const FileExtraction&) = delete;
  FileExtraction& operator=(const FileExtraction&) = delete;

  // Extracts entry `index` (0 to lastEntry) of `manifest` from
  // `installerFile` into `targetPath` (ending in its backslash). Answers the
  // bytes written, counted in 64 bits (a file may pass 4 GiB), 0 when the
  // file was not created; `outcome`, when given, receives what went wrong.
  // Needs the shared state block and the compressed-input buffer.
  std::int64_t extract_entry(InstallManifest& manifest, std::FILE* installerFile,
                             std::int32_t index, const char* targetPath,
                             ExtractionOutcome* outcome = nullptr);

 private:
  struct Decoding;
  Decoding* decoding_for(unsigned char* buffer);

  deflate::DecoderMemory memory_;
  std::unique_ptr<Decoding> decoding_;
};

}  // namespace korvi

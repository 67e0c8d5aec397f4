// Runs the decoder over a stream held in memory and records what it did.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "extract/deflate/decoder.h"
#include "extract/deflate/decoder_memory.h"

namespace korvi::deflate::testing {

// The result an output callback gives once the output limit is passed.
inline constexpr std::int32_t OUTPUT_LIMIT_HIT = 7777;

struct DecodeOptions {
  std::int32_t readChunk = INPUT_BUFFER_SIZE;  // at most this many bytes per read
  std::size_t outputLimit = std::size_t{64} << 20;
  std::int32_t failingWrite = -1;  // index of the write that fails, -1 for none
  std::int32_t failureValue = 50;
};

struct DecodeRun {
  std::int32_t result = -1;
  std::vector<unsigned char> output;
  std::vector<std::int32_t> writeSizes;
  std::int32_t reads = 0;
  bool limitHit = false;
};

// Reads `stream` and collects the output.
class StreamHost {
 public:
  StreamHost(std::span<const unsigned char> stream, const DecodeOptions& options);
  DecoderCallbacks callbacks();
  DecodeRun& run() { return run_; }

 private:
  static std::int32_t read(void* context, unsigned char* buffer, std::int32_t count);
  static std::int32_t write(void* context, const unsigned char* bytes, std::int32_t count);

  std::span<const unsigned char> stream_;
  std::size_t position_ = 0;
  DecodeOptions options_;
  DecodeRun run_;
};

// begin_decoding, decode_stream over the whole stream, end_decoding.
DecodeRun decode_all(std::span<const unsigned char> stream, const DecodeOptions& options = {});

std::vector<unsigned char> from_hex(const std::string& hex);

}  // namespace korvi::deflate::testing

// Runs the decoder over a stream held in memory and records what it did.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "extract/deflate/decoder.h"
#include "extract/deflate/decoder_memory.h"

namespace korvi::deflate::testing {

// The result an output callback gives once the output limit is passed.
inline constexpr std::int32_t OUTPUT_LIMIT_HIT = 7777;

struct DecodeOptions {
  std::int32_t readChunk = INPUT_BUFFER_SIZE;  // at most this many bytes per read
  std::size_t outputLimit = std::size_t{64} << 20;
  std::int32_t emptyRead = -1;     // index of a read that returns nothing, -1 for none
  std::int32_t failingWrite = -1;  // index of the write that fails, -1 for none
  std::int32_t failureValue = 50;
  DecoderMemory memory = heap_memory();
};

struct DecodeRun {
  std::int32_t result = -1;
  std::vector<unsigned char> output;
  std::vector<std::int32_t> writeSizes;
  std::int32_t reads = 0;
  bool limitHit = false;
  bool begun = false;  // begin_decoding obtained a window
};

// Reads `stream` and collects the output.
class StreamHost {
 public:
  StreamHost(std::span<const unsigned char> stream, const DecodeOptions& options);
  DecoderCallbacks callbacks();
  DecodeRun& run() { return run_; }
  // Starts the same stream again, as the next entry, with a fresh record.
  void restart();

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

// Builds a stream bit by bit: fields least significant bit first, Huffman
// codes most significant bit first (RFC 1951 section 3.1.1).
class BitWriter {
 public:
  void field(std::uint32_t value, std::uint32_t bits);
  void code(std::uint32_t code, std::uint32_t bits);
  // A literal/length symbol, or a distance code, of the fixed code.
  void fixed_symbol(std::uint32_t symbol);
  void fixed_distance(std::uint32_t code) { this->code(code, 5); }
  std::vector<unsigned char> finish() const;

 private:
  std::vector<unsigned char> bytes_;
  std::uint32_t used_ = 0;  // bits used in the last byte
};

// Raw DEFLATE made by zlib (window bits -15).
std::vector<unsigned char> zlib_deflate(std::span<const unsigned char> data, int level,
                                        int strategy, std::size_t flushEvery = 0);

// Counts the decoder's heap blocks and fails the one with a given number.
class CountingMemory {
 public:
  explicit CountingMemory(std::int32_t failingAllocation = -1) : failing_(failingAllocation) {}
  DecoderMemory memory();
  std::int32_t allocations() const { return allocations_; }
  std::int32_t live() const { return live_; }

 private:
  static void* allocate(void* context, std::size_t bytes);
  static void release(void* context, void* block);
  std::int32_t failing_;
  std::int32_t allocations_ = 0;
  std::int32_t live_ = 0;
};

}  // namespace korvi::deflate::testing

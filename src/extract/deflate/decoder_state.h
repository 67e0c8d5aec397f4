// The decoder's state record: one per process, reused by every stream.
#pragma once

#include <array>
#include <cstdint>

#include "extract/deflate/decode_table.h"
#include "extract/deflate/decoder.h"
#include "extract/deflate/decoder_memory.h"
#include "extract/deflate/fast_tables.h"

namespace korvi::deflate {

// The 32768-byte window, which is also the output buffer. Held from
// begin_decoding to end_decoding.
class Window {
 public:
  explicit Window(const DecoderMemory& memory) : memory_(memory) {}
  ~Window() { release(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Obtains a new window cleared to zero; false when none can be obtained.
  bool obtain();
  void release();
  unsigned char* bytes() const { return bytes_; }

 private:
  const DecoderMemory& memory_;
  unsigned char* bytes_ = nullptr;
};

// The host's side of the decoder: its callbacks, its input buffer and
// where its heap blocks come from.
struct DecoderHost {
  DecoderCallbacks callbacks;
  unsigned char* inputBuffer;
  DecoderMemory memory;
};

// The record's fields in their documented order, then the bookkeeping of
// input that ran out.
struct DecoderState : DecoderHost {
  explicit DecoderState(const DecoderHost& host)
      : DecoderHost(host), window(memory), fixedLiteralTable(memory), fixedDistanceTable(memory) {}

  std::int32_t writeResult = 0;
  std::int32_t packedLeft = 0;  // compressed bytes not yet requested; goes below 0
  Window window;
  const unsigned char* inputNext = nullptr;
  std::int32_t inputLeft = 0;
  std::uint32_t windowPos = 0;
  std::uint32_t bitBuffer = 0;  // next bit in bit 0
  std::uint32_t bitCount = 0;   // at most 23: needs of up to 16 bits stop there,
                                // and the fast path hands back at most 7
  DecodeTableSet fixedLiteralTable;
  DecodeTableSet fixedDistanceTable;
  std::uint32_t fixedLiteralBits = 0;
  std::uint32_t fixedDistanceBits = 0;
  std::array<std::uint32_t, MAX_SYMBOLS> symbolsByLength{};
  std::array<std::uint32_t, MAX_SYMBOLS> fixedLengths{};
  std::array<std::uint32_t, MAX_SYMBOLS + 32> codeLengths{};

  FastTables fast{};  // the current block's, for the fast loop

  std::int32_t fillBytes = 0;    // all-ones bytes fetched since the stream began
  bool dataAfterFill = false;    // a real byte arrived behind fill bytes
  std::int32_t fixedBuilds = 0;  // since construction
};

}  // namespace korvi::deflate

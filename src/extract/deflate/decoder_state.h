// The decoder's state record: one per process, reused by every stream.
#pragma once

#include <array>
#include <cstdint>

#include "extract/deflate/decode_table.h"
#include "extract/deflate/decoder.h"
#include "extract/deflate/decoder_memory.h"
#include "extract/deflate/fast_tables.h"

namespace korvi::deflate {

// The 32768-byte window, which is also the output buffer, held as two
// halves of WINDOW_SIZE filled in turn: the half being filled is the output
// buffer, and the other one holds the rest of the history. A byte just ahead
// of the write position is then always older than any distance reaches, so
// the fast loop's copies may write whole pieces past a match's end; the few
// bytes behind the second half take what such a piece writes or reads past
// it. Held from begin_decoding to end_decoding.
class Window {
 public:
  static constexpr std::uint32_t RING = 2 * static_cast<std::uint32_t>(WINDOW_SIZE);
  static constexpr std::uint32_t RING_MASK = RING - 1;
  static constexpr std::uint32_t TAIL = 64;

  explicit Window(const DecoderMemory& memory) : memory_(memory) {}
  ~Window() { release(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Obtains a new window cleared to zero, its first half the one to fill;
  // false when none can be obtained.
  bool obtain();
  void release();
  // Both halves, the first one first.
  unsigned char* bytes() const { return bytes_; }
  // Where the half being filled starts in bytes().
  std::uint32_t half() const { return half_; }
  void start_first_half() { half_ = 0; }
  void start_next_half() { half_ ^= static_cast<std::uint32_t>(WINDOW_SIZE); }

 private:
  const DecoderMemory& memory_;
  unsigned char* bytes_ = nullptr;
  std::uint32_t half_ = 0;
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
  std::uint32_t windowPos = 0;  // in the half being filled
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

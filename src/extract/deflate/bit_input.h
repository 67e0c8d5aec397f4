// Bit input: fields arrive least significant bit first (RFC 1951 section
// 3.1.1) through a 32-bit bit buffer, fed one byte at a time from the
// 8192-byte compressed-input buffer.
//
// Once the stream's bytes are used up (or the input callback has nothing
// more), every fetched byte is all ones. Lookups need as many bits as their
// table's width, so near the end up to two such bytes are fetched as mere
// lookahead; a well-formed stream never consumes them. The fill bytes are
// counted, and a stream that consumes any of their bits has run past its
// input: consumed_past_input() tells, and the decoder then ends with 1. It
// is asked before every window write and after every block, so fill-made
// bytes never reach the output and a cut stream stops within one window.
#pragma once

#include <cstdint>

#include "extract/deflate/decoder_state.h"

namespace korvi::deflate {

// Fills the input buffer through the callback and fetches its first byte,
// or an all-ones byte when nothing could be read.
void refill_and_fetch(DecoderState& state);

inline void fetch_fill_byte(DecoderState& state) {
  state.bitBuffer |= ~std::uint32_t{0} << state.bitCount;
  state.bitCount += 8;
  ++state.fillBytes;
}

inline void fetch_byte(DecoderState& state) {
  if (state.packedLeft-- <= 0) {
    fetch_fill_byte(state);
    return;
  }
  if (--state.inputLeft >= 0) {
    state.bitBuffer |= std::uint32_t{*state.inputNext++} << state.bitCount;
    state.bitCount += 8;
    return;
  }
  refill_and_fetch(state);
}

// Makes at least `count` (at most 16) bits available.
inline void need_bits(DecoderState& state, std::uint32_t count) {
  while (state.bitCount < count) {
    fetch_byte(state);
  }
}

inline void drop_bits(DecoderState& state, std::uint32_t count) {
  state.bitBuffer >>= count;
  state.bitCount -= count;
}

inline constexpr std::uint32_t low_bits(std::uint32_t value, std::uint32_t count) {
  return value & ((std::uint32_t{1} << count) - 1);
}

// Needs, takes and drops a `count`-bit field.
inline std::uint32_t read_bits(DecoderState& state, std::uint32_t count) {
  need_bits(state, count);
  const std::uint32_t value = low_bits(state.bitBuffer, count);
  drop_bits(state, count);
  return value;
}

// True once bits of the all-ones fill have been consumed, not only looked
// at. The fill bytes are the last ones fetched, so the bits still held are
// theirs first; a real byte fetched behind fill bytes means the fill bits
// below it are going to be consumed.
inline bool consumed_past_input(const DecoderState& state) {
  const std::int64_t fillBits = std::int64_t{state.fillBytes} * 8;
  return state.dataAfterFill || fillBits > std::int64_t{state.bitCount};
}

// Starts the input of a stream of `compressedSize` bytes.
void start_input(DecoderState& state, std::int32_t compressedSize);

}  // namespace korvi::deflate

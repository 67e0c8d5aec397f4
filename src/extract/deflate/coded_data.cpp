#include "extract/deflate/coded_data.h"

#include <algorithm>
#include <cstring>

#include "extract/deflate/bit_input.h"
#include "extract/deflate/deflate_codes.h"
#include "extract/deflate/window_output.h"

namespace korvi::deflate {

namespace {

constexpr std::uint32_t WINDOW_END = WINDOW_SIZE;
constexpr std::uint32_t WINDOW_MASK = WINDOW_END - 1;

// One pass of the fast loop (a literal, then a literal or a length and a
// distance with their extra bits) consumes at most 9 + 15 + 5 + 15 + 13
// bits and leaves at most 31 in the buffer: 11 bytes; 16 bytes of input
// cover it without any check per byte.
constexpr std::ptrdiff_t FAST_INPUT_MARGIN = 16;
// Room for a literal and the longest match without reaching the window's end.
constexpr std::uint32_t FAST_WINDOW_LIMIT = WINDOW_END - MAX_MATCH - 2;

enum class Step { Next, EndOfBlock, Invalid, WriteFailed, LeaveFastPath };

// Bits read straight from the input buffer: the fast path runs only while
// enough bytes of the stream are in the buffer. A need of at most 16 bits
// takes at most two bytes, so it is written out as two steps.
struct BufferBits {
  static constexpr std::uint32_t TOP_UP_LIMIT = 31;

  std::uint32_t buffer;
  std::uint32_t count;
  const unsigned char* next;

  void need(std::uint32_t bits) {
    if (count < bits) {
      fetch();
      if (count < bits) {
        fetch();
      }
    }
  }
  // At least 24 bits, enough for two primary lookups, without a test:
  // the next bytes are placed behind the held bits and as many whole bytes
  // as fit are counted as fetched. Bits of a byte not yet counted sit in
  // the buffer as exactly the bits its later fetch will bring.
  void top_up() {
    const std::uint32_t ahead = std::uint32_t{next[0]} | std::uint32_t{next[1]} << 8 |
                                std::uint32_t{next[2]} << 16 | std::uint32_t{next[3]} << 24;
    buffer |= ahead << count;
    const std::uint32_t bytes = (TOP_UP_LIMIT - count) / 8;
    next += bytes;
    count += bytes * 8;
  }
  void fetch() {
    buffer |= std::uint32_t{*next++} << count;
    count += 8;
  }
  std::uint32_t peek() const { return buffer; }
  void drop(std::uint32_t bits) {
    buffer >>= bits;
    count -= bits;
  }
};

// Bits with every check of the bit input: refills and the all-ones fill.
struct CheckedBits {
  DecoderState& state;

  void need(std::uint32_t bits) { need_bits(state, bits); }
  std::uint32_t peek() const { return state.bitBuffer; }
  void drop(std::uint32_t bits) { drop_bits(state, bits); }
};

// Walks from an entry of the primary table through the sub-tables to the code's final
// entry and drops its bits. An invalid entry is returned as it is.
template <class Bits>
inline const DecodeEntry* finish_code(Bits& bits, const DecodeEntry* entry) {
  while (entry->op > OP_LITERAL) {
    if (entry->op == OP_INVALID) {
      return entry;
    }
    bits.drop(entry->bits);
    const std::uint32_t subWidth = entry->op - OP_LINK_BASE;
    bits.need(subWidth);
    entry = &entry->next[low_bits(bits.peek(), subWidth)];
  }
  bits.drop(entry->bits);
  return entry;
}

template <class Bits>
inline const DecodeEntry* decode_code(Bits& bits, const DecodeEntry* table, std::uint32_t width) {
  bits.need(width);
  return finish_code(bits, &table[low_bits(bits.peek(), width)]);
}

template <class Bits>
inline std::uint32_t take_extra(Bits& bits, const DecodeEntry* entry) {
  const std::uint32_t extra = entry->op;
  bits.need(extra);
  const std::uint32_t value = entry->value + low_bits(bits.peek(), extra);
  bits.drop(extra);
  return value;
}

// Moves `size` bytes (at most 8) through a register: the same bytes as a
// byte loop wherever the source is at least `size` bytes behind or ahead.
template <std::uint32_t size>
inline void move_piece(unsigned char* out, const unsigned char* in) {
  unsigned char piece[size];
  std::memcpy(piece, in, size);
  std::memcpy(out, piece, size);
}

// Copies with the source at least 8 bytes behind the destination (or
// ahead of it), in pieces of 8, 4, 2 and 1 bytes.
inline void copy_spaced(unsigned char* out, const unsigned char* in, std::uint32_t count) {
  for (; count >= 8; count -= 8, in += 8, out += 8) {
    move_piece<8>(out, in);
  }
  if ((count & 4) != 0) {
    move_piece<4>(out, in);
    in += 4;
    out += 4;
  }
  if ((count & 2) != 0) {
    move_piece<2>(out, in);
    in += 2;
    out += 2;
  }
  if ((count & 1) != 0) {
    *out = *in;
  }
}

// Copies `count` bytes inside the window, source and destination both
// ending at or before the window's end, with the bytes a byte-by-byte copy
// in increasing order gives: an overlapping source repeats the bytes just
// written. Nothing is written past the copy, since the bytes behind it are
// the oldest history.
inline void copy_match(unsigned char* window, std::uint32_t to, std::uint32_t from,
                       std::uint32_t count) {
  constexpr std::uint32_t SPACING = 8;
  unsigned char* out = window + to;
  const unsigned char* in = window + from;
  const std::uint32_t gap = to - from;  // unsigned: huge when the source lies ahead
  if (gap >= SPACING) {
    copy_spaced(out, in, count);
    return;
  }
  if (gap == 0) {
    return;  // distance 32768: every byte is copied onto itself
  }
  if (gap == 1) {
    std::memset(out, *in, count);
    return;
  }
  // A short distance repeats a pattern of `gap` bytes: once a multiple of
  // it that is at least 8 bytes is written, the rest can come from that
  // far back.
  const std::uint32_t period = gap * ((SPACING + gap - 1) / gap);
  const std::uint32_t head = std::min(count, period);
  for (std::uint32_t i = 0; i < head; ++i) {
    out[i] = in[i];
  }
  if (count > head) {
    copy_spaced(out + head, out + head - period, count - head);
  }
}

// The fast path: no window write can fall due inside one symbol, and the
// buffer holds enough of the stream, so neither is checked per byte.
Step decode_fast(DecoderState& state, const CodeTables& tables) {
  const std::int32_t available = std::min(state.inputLeft, state.packedLeft);
  if (available < FAST_INPUT_MARGIN) {
    return Step::LeaveFastPath;
  }
  const unsigned char* const start = state.inputNext;
  const unsigned char* const end = start + available;
  BufferBits bits{state.bitBuffer, state.bitCount, start};
  unsigned char* const window = state.window.bytes();
  std::uint32_t pos = state.windowPos;
  // Local copies: the window's byte stores could alias anything reached
  // through a reference, which would reload these on every symbol.
  const DecodeEntry* const literals = tables.literals;
  const std::uint32_t literalBits = tables.literalBits;
  const DecodeEntry* const distances = tables.distances;
  const std::uint32_t distanceBits = tables.distanceBits;
  Step step = Step::LeaveFastPath;
  while (end - bits.next >= FAST_INPUT_MARGIN && pos <= FAST_WINDOW_LIMIT) {
    bits.top_up();
    const DecodeEntry* entry = &literals[low_bits(bits.peek(), literalBits)];
    if (entry->op == OP_LITERAL) {  // most symbols: a literal found by one lookup
      bits.drop(entry->bits);
      window[pos++] = static_cast<unsigned char>(entry->value);
      // The bits left still cover a lookup: a second symbol without refill.
      entry = &literals[low_bits(bits.peek(), literalBits)];
      if (entry->op == OP_LITERAL) {
        bits.drop(entry->bits);
        window[pos++] = static_cast<unsigned char>(entry->value);
        continue;
      }
    }
    entry = finish_code(bits, entry);
    if (entry->op == OP_LITERAL) {
      window[pos++] = static_cast<unsigned char>(entry->value);
      continue;
    }
    if (entry->op == OP_END_OF_BLOCK) {
      step = Step::EndOfBlock;
      break;
    }
    if (entry->op == OP_INVALID) {
      step = Step::Invalid;
      break;
    }
    const std::uint32_t length = take_extra(bits, entry);
    entry = decode_code(bits, distances, distanceBits);
    if (entry->op == OP_INVALID) {
      step = Step::Invalid;
      break;
    }
    const std::uint32_t from = (pos - take_extra(bits, entry)) & WINDOW_MASK;
    const std::uint32_t first = std::min(length, WINDOW_END - from);
    copy_match(window, pos, from, first);
    if (first < length) {
      copy_match(window, pos + first, 0, length - first);
    }
    pos += length;
  }
  const auto consumed = static_cast<std::int32_t>(bits.next - start);
  state.inputNext = bits.next;
  state.inputLeft -= consumed;
  state.packedLeft -= consumed;
  state.bitBuffer = bits.buffer;
  state.bitCount = bits.count;
  state.windowPos = pos;
  return step;
}

// Stores one byte and writes the window when it is full.
std::int32_t put_byte(DecoderState& state, unsigned char byte) {
  state.window.bytes()[state.windowPos++] = byte;
  if (state.windowPos < WINDOW_END) {
    return 0;
  }
  const std::int32_t result = write_window(state, WINDOW_END);
  state.windowPos = 0;
  return result;
}

// Copies a match in chunks that end at the window's end, writing the
// window whenever it fills.
std::int32_t put_match(DecoderState& state, std::uint32_t length, std::uint32_t distance) {
  std::uint32_t from = state.windowPos - distance;
  while (length > 0) {
    from &= WINDOW_MASK;
    const std::uint32_t chunk = std::min(WINDOW_END - std::max(from, state.windowPos), length);
    copy_match(state.window.bytes(), state.windowPos, from, chunk);
    from += chunk;
    state.windowPos += chunk;
    length -= chunk;
    if (state.windowPos == WINDOW_END) {
      const std::int32_t result = write_window(state, WINDOW_END);
      state.windowPos = 0;
      if (result != 0) {
        return result;
      }
    }
  }
  return 0;
}

// One symbol with every check: used near the end of the input and of the
// window.
Step decode_checked(DecoderState& state, const CodeTables& tables) {
  CheckedBits bits{state};
  const DecodeEntry* entry = decode_code(bits, tables.literals, tables.literalBits);
  if (entry->op == OP_LITERAL) {
    return put_byte(state, static_cast<unsigned char>(entry->value)) == 0 ? Step::Next
                                                                           : Step::WriteFailed;
  }
  if (entry->op == OP_END_OF_BLOCK) {
    return Step::EndOfBlock;
  }
  if (entry->op == OP_INVALID) {
    return Step::Invalid;
  }
  const std::uint32_t length = take_extra(bits, entry);
  entry = decode_code(bits, tables.distances, tables.distanceBits);
  if (entry->op == OP_INVALID) {
    return Step::Invalid;
  }
  const std::uint32_t distance = take_extra(bits, entry);
  return put_match(state, length, distance) == 0 ? Step::Next : Step::WriteFailed;
}

}  // namespace

std::int32_t decode_coded_data(DecoderState& state, const CodeTables& tables) {
  for (;;) {
    Step step = decode_fast(state, tables);
    if (step == Step::LeaveFastPath) {
      step = decode_checked(state, tables);
    }
    switch (step) {
      case Step::Next:
      case Step::LeaveFastPath:
        break;
      case Step::EndOfBlock:
        return 0;
      case Step::Invalid:
        return static_cast<std::int32_t>(DecodeResult::InvalidData);
      case Step::WriteFailed:
        // A write refused for fill-made bytes leaves writeResult as it was.
        return state.writeResult != 0 ? state.writeResult
                                      : static_cast<std::int32_t>(DecodeResult::InvalidData);
    }
  }
}

}  // namespace korvi::deflate

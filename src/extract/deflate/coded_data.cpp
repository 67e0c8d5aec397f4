#include "extract/deflate/coded_data.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "extract/deflate/bit_input.h"
#include "extract/deflate/deflate_codes.h"
#include "extract/deflate/fast_tables.h"
#include "extract/deflate/window_output.h"

namespace korvi::deflate {

namespace {

constexpr std::uint32_t WINDOW_END = WINDOW_SIZE;
constexpr std::uint32_t WINDOW_MASK = WINDOW_END - 1;

// One pass of the fast loop refills the bit buffer at most twice, and a
// refill reads 8 bytes and moves at most 7 on: 32 bytes of input cover a
// pass (and the look-up for the next one) without any check per byte.
constexpr std::ptrdiff_t FAST_INPUT_MARGIN = 32;
// Room for three literals and the longest match without reaching the
// window's end, and for the bytes a short match's copy keeps behind it.
constexpr std::uint32_t FAST_WINDOW_LIMIT = WINDOW_END - MAX_MATCH - 3 - 16;

enum class Step { Next, EndOfBlock, Invalid, WriteFailed, LeaveFastPath };

// Bits read straight from the input buffer through a 64-bit buffer, refilled
// a word at a time: the fast path runs only while enough bytes of the stream
// are in the buffer. A refill leaves at least 56 bits, which is more than
// any symbol of the fast loop needs between two refills (three literals of
// at most 15 bits; or a length code and its extra bits and a distance code
// and its extra bits, 15 + 5 + 15 + 13), so `need` has nothing to do.
struct WordBits {
  static constexpr std::uint32_t REFILLED = 56;
  static constexpr std::uint32_t BITS_PER_BYTE = 8;

  std::uint64_t buffer;
  std::uint32_t count;  // 0..63
  const unsigned char* next;

  // The next 8 bytes are placed behind the held bits and as many whole bytes
  // as fit are counted as taken. Bits of a byte not yet counted sit in the
  // buffer as exactly the bits its later refill brings again.
  void refill() {
    std::uint64_t word;
    std::memcpy(&word, next, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    buffer |= word << count;
    next += (63 - count) / BITS_PER_BYTE;
    count |= REFILLED;
  }
  void need(std::uint32_t) const {}
  std::uint32_t peek() const { return static_cast<std::uint32_t>(buffer); }
  void drop(std::uint32_t bits) {
    buffer >>= bits;
    count -= bits;
  }
  // Whole bytes still held go back to the input, so that what is left fits
  // the decoder's own bit buffer.
  void give_back() {
    next -= count / BITS_PER_BYTE;
    count %= BITS_PER_BYTE;
    buffer &= (std::uint64_t{1} << count) - 1;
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

// Moves `size` bytes (at most 16) through a register: the same bytes as a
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

// Copies with the source at least 8 bytes behind the destination: pieces
// of 8 from the start and one more ending exactly at the end, which
// rewrites a few bytes with what they already hold (its source lies before
// every byte still to be written). Shorter copies likewise in two pieces.
[[gnu::always_inline]] inline void copy_behind(unsigned char* out, const unsigned char* in,
                                               std::uint32_t count) {
  if (count >= 8) {
    const std::uint32_t last = count - 8;
    for (std::uint32_t done = 0; done < last; done += 8) {
      move_piece<8>(out + done, in + done);
    }
    move_piece<8>(out + last, in + last);
  } else if (count >= 4) {
    move_piece<4>(out, in);
    move_piece<4>(out + count - 4, in + count - 4);
  } else if (count >= 2) {
    move_piece<2>(out, in);
    move_piece<2>(out + count - 2, in + count - 2);
  } else if (count == 1) {
    *out = *in;
  }
}

// Copies with source and destination at least 8 bytes apart, in 8-byte
// pieces. A short match (up to 16 bytes, as most are) is always 16 bytes
// moved, which write past its end: the bytes there are old history still to be
// read, so they are loaded before and put back after. A longer one ends
// with a piece that ends exactly at its end. The fast loop leaves room for
// the pieces inside the window.
constexpr std::uint32_t PIECE = 8;
constexpr std::uint32_t SHORT_MATCH = 2 * PIECE;

// At least one piece; the last one ends exactly at the end.
template <std::uint32_t piece>
[[gnu::always_inline]] inline void copy_in_pieces(unsigned char* out, const unsigned char* in,
                                                  std::uint32_t count) {
  const std::uint32_t last = count - piece;
  for (std::uint32_t done = 0; done < last; done += piece) {
    move_piece<piece>(out + done, in + done);
  }
  move_piece<piece>(out + last, in + last);
}

// `apart`: how far source and destination lie apart, at least a piece. A
// long match whose ends lie two pieces apart moves in double pieces.
[[gnu::always_inline]] inline void copy_wide(unsigned char* out, const unsigned char* in,
                                             std::uint32_t count, std::uint32_t apart) {
  if (count > SHORT_MATCH && apart >= SHORT_MATCH) {
    copy_in_pieces<SHORT_MATCH>(out, in, count);
    return;
  }
  if (count <= SHORT_MATCH) {
    // Always a whole double piece, so that the length needs no test.
    unsigned char kept[SHORT_MATCH];
    std::memcpy(kept, out + count, SHORT_MATCH);
    if (apart >= SHORT_MATCH) {
      move_piece<SHORT_MATCH>(out, in);
    } else {
      move_piece<PIECE>(out, in);
      move_piece<PIECE>(out + PIECE, in + PIECE);
    }
    std::memcpy(out + count, kept, SHORT_MATCH);
    return;
  }
  copy_in_pieces<PIECE>(out, in, count);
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
  if (gap >= SPACING && from < to) {
    copy_behind(out, in, count);
    return;
  }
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

// A match inside the window. Source and destination 8 bytes apart or more,
// and a source that does not run past the window's end, are the common
// case, copied inline; a source that runs past it is split there.
inline void copy_window_match(unsigned char* window, std::uint32_t pos, std::uint32_t length,
                              std::uint32_t distance) {
  const std::uint32_t from = (pos - distance) & WINDOW_MASK;
  const std::uint32_t apart = from < pos ? pos - from : from - pos;
  if (apart >= PIECE && from + length <= WINDOW_END - SHORT_MATCH) {
    copy_wide(window + pos, window + from, length, apart);
    return;
  }
  const std::uint32_t first = std::min(length, WINDOW_END - from);
  copy_match(window, pos, from, first);
  if (first < length) {
    copy_match(window, pos + first, 0, length - first);
  }
}

// The fast path: no window write can fall due inside one pass, and the
// buffer holds enough of the stream, so neither is checked per byte. Codes
// are looked up in the block's fast tables; those they do not hold go
// through the decode tables.
Step decode_fast(DecoderState& state, const CodeTables& tables) {
  namespace fe = fast_entry;
  const std::int32_t available = std::min(state.inputLeft, state.packedLeft);
  if (available < FAST_INPUT_MARGIN) {
    return Step::LeaveFastPath;
  }
  const unsigned char* const start = state.inputNext;
  const unsigned char* const end = start + available;
  WordBits bits{low_bits(state.bitBuffer, state.bitCount), state.bitCount, start};
  unsigned char* const window = state.window.bytes();
  std::uint32_t pos = state.windowPos;
  // Local copies: the window's byte stores could alias anything reached
  // through a reference, which would reload these on every symbol.
  const std::uint32_t* const fastLiterals = state.fast.literals.data();
  const std::uint32_t* const fastDistances = state.fast.distances.data();
  constexpr std::uint32_t fastLiteralMask = (std::uint32_t{1} << FAST_LITERAL_BITS) - 1;
  constexpr std::uint32_t fastDistanceMask = (std::uint32_t{1} << FAST_DISTANCE_BITS) - 1;
  const DecodeEntry* const literals = tables.literals;
  const std::uint32_t literalBits = tables.literalBits;
  const DecodeEntry* const distances = tables.distances;
  const std::uint32_t distanceBits = tables.distanceBits;
  Step step = Step::LeaveFastPath;
  // Every pass ends by refilling and looking up the next code, so that the
  // look-up need not wait for the pass's copy or the loop's test.
  const auto refill_and_look_up = [&] {
    bits.refill();
    return fastLiterals[bits.peek() & fastLiteralMask];
  };
  std::uint32_t entry = refill_and_look_up();
  while (end - bits.next >= FAST_INPUT_MARGIN && pos <= FAST_WINDOW_LIMIT) {
    if ((entry & fe::LITERAL) != 0) {  // most symbols: literals, up to three a refill
      bits.drop(fe::consumed(entry));
      window[pos++] = static_cast<unsigned char>(fe::value(entry));
      entry = fastLiterals[bits.peek() & fastLiteralMask];
      if ((entry & fe::LITERAL) != 0) {
        bits.drop(fe::consumed(entry));
        window[pos++] = static_cast<unsigned char>(fe::value(entry));
        entry = fastLiterals[bits.peek() & fastLiteralMask];
        if ((entry & fe::LITERAL) != 0) {
          bits.drop(fe::consumed(entry));
          window[pos++] = static_cast<unsigned char>(fe::value(entry));
          entry = refill_and_look_up();
          continue;
        }
      }
      // A length and a distance need a full buffer.
      bits.refill();
    }
    std::uint32_t length = 0;
    if ((entry & (fe::SLOW | fe::END_OF_BLOCK)) == 0) {
      const std::uint64_t before = bits.buffer;
      bits.drop(fe::consumed(entry));
      length = fe::value_with_extra(entry, before);
    } else if ((entry & fe::END_OF_BLOCK) != 0) {
      bits.drop(fe::consumed(entry));
      step = Step::EndOfBlock;
      break;
    } else {
      const DecodeEntry* slow = decode_code(bits, literals, literalBits);
      if (slow->op == OP_LITERAL) {
        window[pos++] = static_cast<unsigned char>(slow->value);
        entry = refill_and_look_up();
        continue;
      }
      if (slow->op == OP_END_OF_BLOCK) {
        step = Step::EndOfBlock;
        break;
      }
      if (slow->op == OP_INVALID) {
        step = Step::Invalid;
        break;
      }
      length = take_extra(bits, slow);
    }
    std::uint32_t distance = 0;
    entry = fastDistances[bits.peek() & fastDistanceMask];
    if ((entry & fe::SLOW) == 0) {
      const std::uint64_t before = bits.buffer;
      bits.drop(fe::consumed(entry));
      distance = fe::value_with_extra(entry, before);
    } else {
      const DecodeEntry* slow = decode_code(bits, distances, distanceBits);
      if (slow->op == OP_INVALID) {
        step = Step::Invalid;
        break;
      }
      distance = take_extra(bits, slow);
    }
    entry = refill_and_look_up();
    copy_window_match(window, pos, length, distance);
    pos += length;
  }
  bits.give_back();
  const auto consumed = static_cast<std::int32_t>(bits.next - start);
  state.inputNext = bits.next;
  state.inputLeft -= consumed;
  state.packedLeft -= consumed;
  state.bitBuffer = static_cast<std::uint32_t>(bits.buffer);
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
  build_fast_tables(state.fast, tables.literals, tables.literalBits, tables.distances,
                    tables.distanceBits);
  for (;;) {
    Step step = decode_fast(state, tables);
    if (step == Step::LeaveFastPath) {
      step = decode_checked(state, tables);
    }
    switch (step) {
      case Step::Next:
      case Step::LeaveFastPath: break;
      case Step::EndOfBlock: return 0;
      case Step::Invalid: return static_cast<std::int32_t>(DecodeResult::InvalidData);
      case Step::WriteFailed:
        // A write refused for fill-made bytes leaves writeResult as it was.
        return state.writeResult != 0 ? state.writeResult
                                      : static_cast<std::int32_t>(DecodeResult::InvalidData);
    }
  }
}

}  // namespace korvi::deflate

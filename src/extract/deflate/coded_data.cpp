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

// One pass of the fast loop refills the bit buffer at most three times (a
// match with a slow distance code), and a refill reads 8 bytes and moves at
// most 7 on: 32 bytes of input cover a pass (and the look-up for the next
// one) without any check per byte.
constexpr std::ptrdiff_t FAST_INPUT_MARGIN = 32;
// Room for what one pass writes at most, two literals and the longest match,
// without filling the half being filled: the fast path never writes the
// window, the checked one does as soon as the half is full.
constexpr std::uint32_t FAST_PASS_MOST = 2 + MAX_MATCH;
constexpr std::uint32_t FAST_WINDOW_LIMIT = WINDOW_END - FAST_PASS_MOST - 1;

enum class Step { Next, EndOfBlock, Invalid, WriteFailed, LeaveFastPath };

// The bits of the fast loop, read straight from the input buffer through a
// 64-bit buffer refilled a word at a time: the fast path runs only while
// enough bytes of the stream are in the buffer. A refill leaves at least 56
// bits, more than the loop takes between two refills: three literals of at
// most 11 bits and the next look-up; or two literals, a length code and its
// extra bits (15 + 5) and the distance look-up (8 bits); or a distance code
// and its extra bits (15 + 13) and the next look-up. So a look-up goes
// ahead of the refill that follows it, and need not wait for it. Between a
// length and its distance the buffer is refilled only when the bits held
// would not cover a fast distance and the next look-up.
//
// Only the low 6 bits of `count` are the count: the drop takes the whole
// entry off it, whose low byte is the bits it consumes and whose higher bits
// only disturb bits 8 and up. That saves masking the entry on every symbol.
struct WordBits {
  static constexpr std::uint32_t REFILLED = 56;
  static constexpr std::uint32_t COUNT_MASK = 63;
  // What a fast distance (its code and extra bits) and the look-up after it
  // take at most.
  static constexpr std::uint32_t LONGEST_DISTANCE_EXTRA = 13;
  static constexpr std::uint32_t BEFORE_DISTANCE =
      FAST_DISTANCE_BITS + LONGEST_DISTANCE_EXTRA + FAST_LITERAL_BITS;

  std::uint64_t buffer;
  std::uint32_t count;
  const unsigned char* next;

  // The next 8 bytes are placed behind the held bits and as many whole bytes
  // as fit are counted as taken. Bits of a byte not yet counted sit in the
  // buffer as exactly the bits its later refill brings again.
  [[gnu::always_inline]] void refill() {
    std::uint64_t word;
    std::memcpy(&word, next, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    buffer |= word << (count & COUNT_MASK);
    next += 7 - ((count >> 3) & 7);
    count |= REFILLED;
  }
  std::uint32_t peek() const { return static_cast<std::uint32_t>(buffer); }
  // Drops the bits a fast entry consumes.
  [[gnu::always_inline]] void drop_entry(std::uint32_t entry) {
    buffer >>= entry & COUNT_MASK;
    count -= entry;
  }
  [[gnu::always_inline]] void drop(std::uint32_t bits) {
    buffer >>= bits;
    count -= bits;
  }
  // Whole bytes still held go back to the input, so that what is left fits
  // the decoder's own bit buffer.
  void give_back() {
    count &= COUNT_MASK;
    next -= count / 8;
    count %= 8;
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

// Moves `size` bytes (at most 32) through a register: the same bytes as a
// byte loop wherever the source is at least `size` bytes behind or ahead.
// The piece is a vector value, which the compiler keeps in one register
// where the processor has one that wide (a byte array it moved through the
// stack).
template <std::uint32_t size>
[[gnu::always_inline]] inline void move_piece(unsigned char* out, const unsigned char* in) {
  using Piece [[gnu::vector_size(size)]] = unsigned char;
  Piece piece;
  std::memcpy(&piece, in, size);
  std::memcpy(out, &piece, size);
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

// Copies `count` bytes inside the window's two halves, source and
// destination both ending at or before their end, with the bytes a
// byte-by-byte copy in increasing order gives: an overlapping source repeats
// the bytes just written. Nothing is written past the copy.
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

// A match in the fast loop, whose bytes stay inside the half being filled.
// The common case, a source at least a piece behind (or far ahead, in the
// other half) that does not run past the end of the window's two halves, is
// copied in whole pieces: the bytes they write past the match lie ahead of
// the write position, where no distance reaches (past the first half's end,
// they are the second half's oldest bytes), and are written again before
// they are read; the window's tail takes the pieces that pass its end. Most
// matches are 32 bytes or less with a source at least 16 behind: two moves
// of 16, the second made after the first, so that it may read what the
// first wrote; one test of length and distance takes them all, which the
// processor predicts better than a test per distance. Longer ones go in
// pieces of 32 where the source is at least 32 behind; a source 16 to 31
// or 8 to 15 bytes behind is copied in pieces of 16 or 8, and one byte
// behind as that byte repeated. Other matches are
// copied exactly, split where the source reaches the end of the halves.
constexpr std::uint32_t PIECE = 32;
constexpr std::uint32_t MIDDLE_PIECE = 16;
constexpr std::uint32_t SHORT_PIECE = 8;
// The pieces of the longest match from the second half's last fast position
// end inside the tail, and so do those that read past the end of the halves.
constexpr std::uint32_t LONGEST_MOVE = (MAX_MATCH + PIECE - 1) / PIECE * PIECE;
static_assert(WINDOW_END + FAST_WINDOW_LIMIT + FAST_PASS_MOST - MAX_MATCH + LONGEST_MOVE <=
              Window::RING + Window::TAIL);
static_assert(PIECE <= Window::TAIL);

// Pieces of `size` from the start of a match until it is covered.
template <std::uint32_t size>
[[gnu::always_inline]] inline void move_pieces(unsigned char* out, const unsigned char* in,
                                               std::uint32_t length) {
  for (std::uint32_t done = 0; done < length; done += size) {
    move_piece<size>(out + done, in + done);
  }
}

[[gnu::always_inline]] inline void copy_window_match(unsigned char* ring, std::uint32_t pos,
                                                     std::uint32_t length, std::uint32_t distance) {
  const std::uint32_t from = (pos - distance) & Window::RING_MASK;
  unsigned char* const out = ring + pos;
  const unsigned char* const in = ring + from;
  if (__builtin_expect(length <= PIECE && distance >= MIDDLE_PIECE && from + length <= Window::RING,
                       1)) {
    move_piece<MIDDLE_PIECE>(out, in);
    move_piece<MIDDLE_PIECE>(out + MIDDLE_PIECE, in + MIDDLE_PIECE);
    return;
  }
  if (from + length <= Window::RING) {
    if (distance >= PIECE) {
      move_pieces<PIECE>(out, in, length);
      return;
    }
    if (distance >= MIDDLE_PIECE) {
      move_pieces<MIDDLE_PIECE>(out, in, length);
      return;
    }
    if (distance >= SHORT_PIECE) {
      move_pieces<SHORT_PIECE>(out, in, length);
      return;
    }
    if (distance == 1) {
      unsigned char repeated[SHORT_PIECE];
      std::memset(repeated, *in, SHORT_PIECE);
      for (std::uint32_t done = 0; done < length; done += SHORT_PIECE) {
        std::memcpy(out + done, repeated, SHORT_PIECE);
      }
      return;
    }
  }
  const std::uint32_t first = std::min(length, Window::RING - from);
  copy_match(ring, pos, from, first);
  if (first < length) {
    copy_match(ring, pos + first, 0, length - first);
  }
}

// A code the fast tables do not hold, walked through the decode tables from
// the bits held: its final entry (or the invalid one met on the way) and the
// bits of the code. Out of line: the fast loop rarely needs it.
struct WalkedCode {
  const DecodeEntry* entry;
  std::uint32_t bits;
};

[[gnu::noinline]] WalkedCode walk_code(std::uint64_t bits, const DecodeEntry* table,
                                       std::uint32_t width) {
  const DecodeEntry* entry = &table[low_bits(static_cast<std::uint32_t>(bits), width)];
  std::uint32_t taken = 0;
  while (entry->op > OP_LITERAL && entry->op != OP_INVALID) {
    taken += entry->bits;
    bits >>= entry->bits;
    entry = &entry->next[low_bits(static_cast<std::uint32_t>(bits), entry->op - OP_LINK_BASE)];
  }
  return WalkedCode{entry, taken + entry->bits};
}

// A code walked through the decode tables, its bits dropped and, for a
// length or a distance, its extra bits taken: its final op (OP_INVALID with
// nothing dropped for an invalid code) and its value.
struct WalkedSymbol {
  std::uint32_t op;
  std::uint32_t value;
};

inline WalkedSymbol take_walked(WordBits& bits, const DecodeEntry* table, std::uint32_t width) {
  const WalkedCode code = walk_code(bits.buffer, table, width);
  const std::uint32_t op = code.entry->op;
  if (op == OP_INVALID) return {op, 0};
  bits.drop(code.bits);
  if (op == OP_END_OF_BLOCK || op == OP_LITERAL) return {op, code.entry->value};
  const std::uint32_t value = code.entry->value + low_bits(bits.peek(), op);
  bits.drop(op);
  return {op, value};
}

// What a literal/length entry that is not a fast literal stands for.
enum class Symbol { Literal, Length, EndOfBlock, Invalid };
struct TakenSymbol {
  Symbol symbol;
  std::uint32_t value;  // the literal byte or the length
};

// Takes the code of a literal/length entry that is not a fast literal, with
// its extra bits: a fast length, the end of block, or a code walked through
// the decode tables. The entry's bits are already dropped (a slow entry
// drops none); `before` holds the bits as they were. The buffer must hold
// the bits of the longest length.
[[gnu::always_inline]] inline TakenSymbol take_length(WordBits& bits, std::uint32_t entry,
                                                      std::uint64_t before,
                                                      const CodeTables& tables) {
  namespace fe = fast_entry;
  if (__builtin_expect((entry & (fe::SLOW | fe::END_OF_BLOCK)) == 0, 1)) {
    return {Symbol::Length, fe::value_with_extra(entry, before)};
  }
  if ((entry & fe::END_OF_BLOCK) != 0) return {Symbol::EndOfBlock, 0};
  const WalkedSymbol walked = take_walked(bits, tables.literals, tables.literalBits);
  switch (walked.op) {
    case OP_INVALID: return {Symbol::Invalid, 0};
    case OP_END_OF_BLOCK: return {Symbol::EndOfBlock, 0};
    case OP_LITERAL: return {Symbol::Literal, walked.value};
    default: return {Symbol::Length, walked.value};
  }
}

// The fast literal/length entry for the bits held.
[[gnu::always_inline]] inline std::uint32_t look_up_literal(const WordBits& bits,
                                                            const std::uint32_t* fastLiterals) {
  constexpr std::uint32_t fastLiteralMask = (std::uint32_t{1} << FAST_LITERAL_BITS) - 1;
  return fastLiterals[bits.peek() & fastLiteralMask];
}

// The fast distance entry for the bits held.
[[gnu::always_inline]] inline std::uint32_t look_up_distance(const WordBits& bits,
                                                             const std::uint32_t* fastDistances) {
  constexpr std::uint32_t fastDistanceMask = (std::uint32_t{1} << FAST_DISTANCE_BITS) - 1;
  return fastDistances[bits.peek() & fastDistanceMask];
}

// Takes the distance code of `entry`, looked up from the bits held, with
// its extra bits; false for an invalid code. The buffer must hold the bits
// of the longest distance.
[[gnu::always_inline]] inline bool take_distance(WordBits& bits, std::uint32_t entry,
                                                 const CodeTables& tables,
                                                 std::uint32_t& distance) {
  namespace fe = fast_entry;
  if (__builtin_expect((entry & fe::SLOW) == 0, 1)) {
    const std::uint64_t before = bits.buffer;
    bits.drop_entry(entry);
    distance = fe::value_with_extra(entry, before);
    return true;
  }
  bits.refill();
  const WalkedSymbol walked = take_walked(bits, tables.distances, tables.distanceBits);
  distance = walked.value;
  return walked.op != OP_INVALID;
}

// Word-wide bits may be taken from the input buffer while this many bytes
// of the stream are in it.
inline std::int32_t word_input_available(const DecoderState& state) {
  return std::min(state.inputLeft, state.packedLeft);
}

// Hands the bits of a word-wide walk that began at `start` back to the
// state.
inline void store_bits(DecoderState& state, WordBits& bits, const unsigned char* start) {
  bits.give_back();
  const auto consumed = static_cast<std::int32_t>(bits.next - start);
  state.inputNext = bits.next;
  state.inputLeft -= consumed;
  state.packedLeft -= consumed;
  state.bitBuffer = static_cast<std::uint32_t>(bits.buffer);
  state.bitCount = bits.count;
}

// The fast path: no window write can fall due inside one pass, and the
// buffer holds enough of the stream, so neither is checked per byte. Codes
// are looked up in the block's fast tables; those they do not hold go
// through the decode tables.
[[gnu::always_inline]] inline Step decode_fast(DecoderState& state, const CodeTables& tables) {
  namespace fe = fast_entry;
  const std::int32_t available = word_input_available(state);
  if (available < FAST_INPUT_MARGIN || state.windowPos > FAST_WINDOW_LIMIT) {
    return Step::LeaveFastPath;
  }
  const unsigned char* const start = state.inputNext;
  // A pass may begin while the input is at or before this byte.
  const unsigned char* const lastStart = start + (available - FAST_INPUT_MARGIN);
  WordBits bits{low_bits(state.bitBuffer, state.bitCount), state.bitCount, start};
  unsigned char* const window = state.window.bytes();
  const std::uint32_t half = state.window.half();
  const std::uint32_t lastPos = half + FAST_WINDOW_LIMIT;  // where a pass may begin at the latest
  std::uint32_t pos = half + state.windowPos;
  // Local copies: the window's byte stores could alias anything reached
  // through a reference, which would reload these on every symbol.
  const std::uint32_t* const fastLiterals = state.fast.literals.data();
  const std::uint32_t* const fastDistances = state.fast.distances.data();
  Step step = Step::LeaveFastPath;
  // Every pass ends by refilling and looking up the next code, so that the
  // look-up need not wait for the pass's copy or the loop's test.
  bits.refill();
  std::uint32_t entry = look_up_literal(bits, fastLiterals);
  do {
    // Every entry's bits are dropped at once (a slow entry has none), so
    // that the next look-up need not wait for the test of its kind.
    std::uint64_t before = bits.buffer;
    bits.drop_entry(entry);
    if ((entry & fe::LITERAL) != 0) {  // most symbols: literals, up to three a refill
      window[pos++] = static_cast<unsigned char>(fe::value(entry));
      entry = look_up_literal(bits, fastLiterals);
      before = bits.buffer;
      bits.drop_entry(entry);
      if ((entry & fe::LITERAL) != 0) {
        window[pos++] = static_cast<unsigned char>(fe::value(entry));
        entry = look_up_literal(bits, fastLiterals);
        before = bits.buffer;
        bits.drop_entry(entry);
        if ((entry & fe::LITERAL) != 0) {
          window[pos++] = static_cast<unsigned char>(fe::value(entry));
          entry = look_up_literal(bits, fastLiterals);
          bits.refill();
          continue;
        }
      }
    }
    const TakenSymbol taken = take_length(bits, entry, before, tables);
    if (__builtin_expect(taken.symbol != Symbol::Length, 0)) {
      if (taken.symbol == Symbol::Literal) {
        window[pos++] = static_cast<unsigned char>(taken.value);
        entry = look_up_literal(bits, fastLiterals);
        bits.refill();
        continue;
      }
      step = taken.symbol == Symbol::EndOfBlock ? Step::EndOfBlock : Step::Invalid;
      break;
    }
    const std::uint32_t length = taken.value;
    entry = look_up_distance(bits, fastDistances);
    // Most matches follow a refill closely enough that the bits held cover
    // a fast distance and the next look-up: the refill is made only when
    // they do not (a slow distance refills on its own).
    if ((bits.count & WordBits::COUNT_MASK) < WordBits::BEFORE_DISTANCE) bits.refill();
    std::uint32_t distance;
    if (!take_distance(bits, entry, tables, distance)) {
      step = Step::Invalid;
      break;
    }
    entry = look_up_literal(bits, fastLiterals);
    bits.refill();
    copy_window_match(window, pos, length, distance);
    pos += length;
  } while (bits.next <= lastStart && pos <= lastPos);
  store_bits(state, bits, start);
  state.windowPos = pos - half;
  return step;
}

// Stores one byte and writes the window when it is full.
std::int32_t put_byte(DecoderState& state, unsigned char byte) {
  state.window.bytes()[state.window.half() + state.windowPos++] = byte;
  if (state.windowPos < WINDOW_END) {
    return 0;
  }
  return write_full_window(state);
}

// Copies a match in chunks that end where the source reaches the end of the
// window's two halves or the destination the end of its half, writing the
// window whenever it fills.
std::int32_t put_match(DecoderState& state, std::uint32_t length, std::uint32_t distance) {
  unsigned char* const ring = state.window.bytes();
  std::uint32_t from = state.window.half() + state.windowPos - distance;
  while (length > 0) {
    from &= Window::RING_MASK;
    const std::uint32_t chunk =
        std::min({length, Window::RING - from, WINDOW_END - state.windowPos});
    copy_match(ring, state.window.half() + state.windowPos, from, chunk);
    from += chunk;
    state.windowPos += chunk;
    length -= chunk;
    if (state.windowPos == WINDOW_END) {
      const std::int32_t result = write_full_window(state);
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

// One symbol near the end of the half being filled, while the buffer still
// holds enough of the stream: its bits are taken as the fast path takes
// them, and it is put with the checked writes, which write the half as soon
// as it is full.
Step decode_word_symbol(DecoderState& state, const CodeTables& tables) {
  namespace fe = fast_entry;
  const unsigned char* const start = state.inputNext;
  WordBits bits{low_bits(state.bitBuffer, state.bitCount), state.bitCount, start};
  bits.refill();
  const std::uint32_t entry = look_up_literal(bits, state.fast.literals.data());
  const std::uint64_t before = bits.buffer;
  bits.drop_entry(entry);
  TakenSymbol taken{Symbol::Literal, fe::value(entry)};
  if ((entry & fe::LITERAL) == 0) taken = take_length(bits, entry, before, tables);
  std::uint32_t distance = 0;
  if (taken.symbol == Symbol::Length &&
      !take_distance(bits, look_up_distance(bits, state.fast.distances.data()), tables, distance)) {
    taken.symbol = Symbol::Invalid;
  }
  store_bits(state, bits, start);
  switch (taken.symbol) {
    case Symbol::Literal:
      return put_byte(state, static_cast<unsigned char>(taken.value)) == 0 ? Step::Next
                                                                           : Step::WriteFailed;
    case Symbol::Length:
      return put_match(state, taken.value, distance) == 0 ? Step::Next : Step::WriteFailed;
    case Symbol::EndOfBlock: return Step::EndOfBlock;
    case Symbol::Invalid: break;
  }
  return Step::Invalid;
}

// Outside the fast path: word-wide bits while the buffer holds enough of the
// stream, else every check of the bit input.
Step decode_outside_fast_path(DecoderState& state, const CodeTables& tables) {
  return word_input_available(state) >= FAST_INPUT_MARGIN ? decode_word_symbol(state, tables)
                                                          : decode_checked(state, tables);
}

// The fast path for every processor, and where the processor has them, with
// the shifts and bit extraction of BMI2, which take fewer instructions, and
// the 32-byte moves of AVX2, which copy a piece in one.
Step decode_fast_plain(DecoderState& state, const CodeTables& tables) {
  return decode_fast(state, tables);
}

#if defined(__x86_64__)
[[gnu::target("bmi2,avx2")]] Step decode_fast_bmi2_avx2(DecoderState& state,
                                                        const CodeTables& tables) {
  return decode_fast(state, tables);
}

using FastPath = Step (*)(DecoderState&, const CodeTables&);
FastPath fast_path() {
  return __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("avx2") ? decode_fast_bmi2_avx2
                                                                          : decode_fast_plain;
}
#else
using FastPath = Step (*)(DecoderState&, const CodeTables&);
FastPath fast_path() { return decode_fast_plain; }
#endif

}  // namespace

std::int32_t decode_coded_data(DecoderState& state, const CodeTables& tables) {
  build_fast_tables(state.fast, tables.literals, tables.literalBits, tables.distances,
                    tables.distanceBits);
  const FastPath decode_fast_path = fast_path();
  for (;;) {
    Step step = decode_fast_path(state, tables);
    if (step == Step::LeaveFastPath) {
      step = decode_outside_fast_path(state, tables);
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

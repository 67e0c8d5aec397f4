// Format notes (RFC 1951):
// - Stored block (3.2.4): the rest of the current byte is skipped, then
//   LEN and NLEN, 16 bits each, NLEN the one's complement of LEN, then LEN
//   bytes as they are.
// - Fixed-code block (3.2.6): literal/length lengths 8 (0..143), 9
//   (144..255), 7 (256..279), 8 (280..287); 30 distance codes of 5 bits.
// - Dynamic-code block (3.2.7): HLIT (5 bits, 257 + value literal/length
//   lengths), HDIST (5 bits, 1 + value distance lengths), HCLEN (4 bits,
//   4 + value code-length lengths of 3 bits each, in CODE_LENGTH_ORDER),
//   then the lengths of both codes as one sequence in the code-length code:
//   0..15 a length, 16 repeats the previous length 3..6 times (2 extra
//   bits), 17 gives 3..10 zeros (3 bits), 18 gives 11..138 zeros (7 bits).
#include "extract/deflate/block_decoders.h"

#include <algorithm>
#include <span>

#include "extract/deflate/bit_input.h"
#include "extract/deflate/coded_data.h"
#include "extract/deflate/deflate_codes.h"
#include "extract/deflate/window_output.h"

namespace korvi::deflate {

namespace {

constexpr std::int32_t OK = 0;
constexpr auto INVALID = static_cast<std::int32_t>(DecodeResult::InvalidData);

constexpr std::uint32_t STORED_LENGTH_BITS = 16;
constexpr std::uint32_t STORED_LENGTH_MASK = 0xFFFF;
constexpr std::uint32_t BYTE_BITS = 8;
constexpr std::uint32_t FIXED_DISTANCE_CODES = 30;
constexpr std::uint32_t FIXED_DISTANCE_LENGTH = 5;

// The fixed literal/length code: symbols below `end` (from the previous
// range's end) have codes of `length` bits.
struct FixedRange {
  std::uint32_t end;
  std::uint32_t length;
};
constexpr FixedRange FIXED_LITERAL_LENGTHS[] = {{144, 8}, {256, 9}, {280, 7}, {288, 8}};

// Code-length symbols 16, 17, 18 and their repeat fields.
constexpr std::uint32_t REPEAT_PREVIOUS = 16;
constexpr std::uint32_t REPEAT_ZERO_SHORT = 17;
struct Repeat {
  std::uint32_t extraBits;
  std::uint32_t base;
};
constexpr Repeat REPEATS[3] = {{2, 3}, {3, 3}, {7, 11}};

// What a table that could not be used means for the stream.
std::int32_t result_of(BuildResult result) {
  switch (result) {
    case BuildResult::Complete: return static_cast<std::int32_t>(DecodeResult::Ok);
    case BuildResult::Incomplete: return static_cast<std::int32_t>(DecodeResult::InvalidData);
    case BuildResult::OverSubscribed: return static_cast<std::int32_t>(DecodeResult::BadBlock);
    case BuildResult::NoMemory: return static_cast<std::int32_t>(DecodeResult::NoMemory);
  }
  return static_cast<std::int32_t>(DecodeResult::InvalidData);
}

CodeDescription literal_length_code(std::span<const std::uint32_t> lengths) {
  return CodeDescription{lengths, LITERAL_LENGTH_SIMPLE, LENGTH_BASES.data(), LENGTH_EXTRAS.data()};
}

CodeDescription distance_code(std::span<const std::uint32_t> lengths) {
  return CodeDescription{lengths, 0, DISTANCE_BASES.data(), DISTANCE_EXTRAS.data()};
}

// A run of stored bytes taken straight from the input buffer, one at a
// time, while no bits are held, the buffer holds this stream's bytes and the
// window has room: the same bytes the bit input would fetch, without its
// per-byte checks. Returns the run's length (0 when the bit input must go on).
std::uint32_t copy_stored_run(DecoderState& state, std::uint32_t wanted) {
  const std::int32_t available = std::min(state.inputLeft, state.packedLeft);
  if (state.bitCount != 0 || available <= 0) {
    return 0;
  }
  const std::uint32_t room = WINDOW_SIZE - state.windowPos;
  const std::uint32_t run = std::min({wanted, room, static_cast<std::uint32_t>(available)});
  unsigned char* out = state.window.bytes() + state.window.half() + state.windowPos;
  const unsigned char* in = state.inputNext;
  for (std::uint32_t i = 0; i < run; ++i) {
    out[i] = in[i];
  }
  state.bitBuffer = 0;  // no bits are held; any byte looked at ahead is taken now
  state.inputNext += run;
  state.inputLeft -= static_cast<std::int32_t>(run);
  state.packedLeft -= static_cast<std::int32_t>(run);
  state.windowPos += run;
  return run;
}

std::int32_t flush_if_full(DecoderState& state) {
  if (state.windowPos < WINDOW_SIZE) {
    return OK;
  }
  return write_full_window(state);
}

// Reads the nl + nd code lengths into codeLengths with the code-length
// code. Returns 0, or 1 for a repeat past the end or an invalid code (an
// unused pattern of a single 1-bit code-length code, or no code at all).
std::int32_t read_code_lengths(DecoderState& state, const DecodeEntry* table, std::uint32_t width,
                               std::uint32_t total) {
  std::uint32_t previous = 0;
  std::uint32_t filled = 0;
  while (filled < total) {
    need_bits(state, width);
    const DecodeEntry& entry = table[low_bits(state.bitBuffer, width)];
    if (entry.op == OP_INVALID) {
      return INVALID;
    }
    drop_bits(state, entry.bits);
    const std::uint32_t symbol = entry.value;
    if (symbol < REPEAT_PREVIOUS) {
      state.codeLengths[filled++] = symbol;
      previous = symbol;
      continue;
    }
    const Repeat& repeat = REPEATS[symbol - REPEAT_PREVIOUS];
    const std::uint32_t times = repeat.base + read_bits(state, repeat.extraBits);
    if (times > total - filled) {
      return INVALID;
    }
    const std::uint32_t length = symbol == REPEAT_PREVIOUS ? previous : 0;
    std::fill_n(state.codeLengths.begin() + filled, times, length);
    filled += times;
    if (symbol >= REPEAT_ZERO_SHORT) {
      previous = 0;
    }
  }
  return OK;
}

// Builds the code-length code and reads the lengths of both codes with it.
std::int32_t read_dynamic_lengths(DecoderState& state, std::uint32_t total,
                                  std::uint32_t codeLengthCount) {
  std::array<std::uint32_t, CODE_LENGTH_SYMBOLS> lengths{};
  for (std::uint32_t i = 0; i < codeLengthCount; ++i) {
    lengths[CODE_LENGTH_ORDER[i]] = read_bits(state, 3);
  }
  std::copy(lengths.begin(), lengths.end(), state.codeLengths.begin());
  DecodeTableSet table(state.memory);
  std::uint32_t width = CODE_LENGTH_BITS;
  const BuildResult built = build_decode_table(
      CodeDescription{std::span<const std::uint32_t>(state.codeLengths).first(CODE_LENGTH_SYMBOLS),
                      CODE_LENGTH_SYMBOLS, nullptr, nullptr},
      table, width, state.symbolsByLength);
  if (built != BuildResult::Complete) {
    return result_of(built);
  }
  return read_code_lengths(state, table_or_missing(table), width, total);
}

}  // namespace

std::int32_t decode_stored_block(DecoderState& state) {
  drop_bits(state, state.bitCount % BYTE_BITS);
  const std::uint32_t length = read_bits(state, STORED_LENGTH_BITS);
  const std::uint32_t complement = read_bits(state, STORED_LENGTH_BITS);
  if (complement != (~length & STORED_LENGTH_MASK)) {
    return INVALID;
  }
  std::uint32_t left = length;
  while (left > 0) {
    std::uint32_t run = copy_stored_run(state, left);
    if (run == 0) {
      state.window.bytes()[state.window.half() + state.windowPos++] =
          static_cast<unsigned char>(read_bits(state, BYTE_BITS));
      run = 1;
    }
    left -= run;
    const std::int32_t result = flush_if_full(state);
    if (result != OK) {
      return result;
    }
  }
  return OK;
}

std::int32_t decode_fixed_block(DecoderState& state) {
  if (state.fixedLiteralTable.empty()) {
    auto& lengths = state.fixedLengths;
    std::uint32_t symbol = 0;
    for (const FixedRange& range : FIXED_LITERAL_LENGTHS) {
      std::fill(lengths.begin() + symbol, lengths.begin() + range.end, range.length);
      symbol = range.end;
    }
    state.fixedLiteralBits = FIXED_LITERAL_BITS;
    const BuildResult literals =
        build_decode_table(literal_length_code(lengths), state.fixedLiteralTable,
                           state.fixedLiteralBits, state.symbolsByLength);
    if (literals != BuildResult::Complete) {
      release_decode_table(state.fixedLiteralTable);
      return result_of(literals);
    }
    std::fill(lengths.begin(), lengths.begin() + FIXED_DISTANCE_CODES, FIXED_DISTANCE_LENGTH);
    state.fixedDistanceBits = FIXED_DISTANCE_BITS;
    const BuildResult distances = build_decode_table(
        distance_code(std::span<const std::uint32_t>(lengths).first(FIXED_DISTANCE_CODES)),
        state.fixedDistanceTable, state.fixedDistanceBits, state.symbolsByLength);
    if (distances != BuildResult::Complete && distances != BuildResult::Incomplete) {
      release_decode_table(state.fixedLiteralTable);
      return result_of(distances);
    }
    ++state.fixedBuilds;
  }
  return decode_coded_data(state,
                           CodeTables{state.fixedLiteralTable.primary(), state.fixedLiteralBits,
                                      state.fixedDistanceTable.primary(), state.fixedDistanceBits});
}

std::int32_t decode_dynamic_block(DecoderState& state) {
  const std::uint32_t literalCount = LITERAL_LENGTH_SIMPLE + read_bits(state, 5);
  const std::uint32_t distanceCount = 1 + read_bits(state, 5);
  const std::uint32_t codeLengthCount = 4 + read_bits(state, 4);
  const std::uint32_t total = literalCount + distanceCount;
  const std::int32_t read = read_dynamic_lengths(state, total, codeLengthCount);
  if (read != OK) {
    return read;
  }
  const std::span<const std::uint32_t> lengths(state.codeLengths);
  DecodeTableSet literals(state.memory);
  std::uint32_t literalBits = DYNAMIC_LITERAL_BITS;
  const BuildResult literalBuild =
      build_decode_table(literal_length_code(lengths.first(literalCount)), literals, literalBits,
                         state.symbolsByLength);
  if (literalBuild != BuildResult::Complete) {
    return result_of(literalBuild);
  }
  DecodeTableSet distances(state.memory);
  std::uint32_t distanceBits = DYNAMIC_DISTANCE_BITS;
  const BuildResult distanceBuild =
      build_decode_table(distance_code(lengths.subspan(literalCount, distanceCount)), distances,
                         distanceBits, state.symbolsByLength);
  // An incomplete distance code is allowed: a stream with a single
  // distance sends it as one code of 1 bit.
  if (distanceBuild != BuildResult::Complete && distanceBuild != BuildResult::Incomplete) {
    return result_of(distanceBuild);
  }
  return decode_coded_data(state, CodeTables{table_or_missing(literals), literalBits,
                                             table_or_missing(distances), distanceBits});
}

}  // namespace korvi::deflate

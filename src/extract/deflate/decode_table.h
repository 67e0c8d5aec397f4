// Huffman decode tables: a primary table indexed by the next input bits,
// with sub-tables for codes longer than its width.
//
// Entry, 16 bytes on a 64-bit host:
//   op    what the entry means
//         0..13  a length or distance symbol: `op` extra bits follow the
//                code; `value` is the base length or base distance
//         15     end of block
//         16     literal (or, for the code-length code, the symbol itself):
//                the low byte of `value`
//         17..32 link: the code goes on in `next`, indexed by the next
//                op - 16 bits
//         99     invalid code (symbols 286/287, distances 30/31, and the
//                unused patterns of an incomplete code)
//   bits  input bits this entry consumes at its level: for a final entry the
//         code's length minus the bits of the levels above; for a link the
//         width of the table that holds it
//   value / next
//
// Each table is one heap block of 1 + 2^width entries; the leading header
// entry's `next` is the table built after it, so one walk from the primary
// table releases the whole set. Size: codes are at most 15 bits long
// (16 accepted), so no table is wider than 2^16 entries; in practice a
// 9-bit literal/length set with its sub-tables stays below 2000 entries.
#pragma once

#include <cstdint>
#include <span>

#include "extract/deflate/decoder_memory.h"

namespace korvi::deflate {

enum DecodeOp : std::uint8_t {
  OP_END_OF_BLOCK = 15,
  OP_LITERAL = 16,
  OP_LINK_BASE = 16,  // a link's op is this plus the sub-table's width
  OP_INVALID = 99,
};

struct DecodeEntry {
  std::uint8_t op;
  std::uint8_t bits;
  union {
    std::uint16_t value;
    DecodeEntry* next;
  };
};

// Owns one table set from build to release (or to its own end).
class DecodeTableSet {
 public:
  DecodeTableSet() = default;
  // `memory` must outlive the set.
  explicit DecodeTableSet(const DecoderMemory& memory) : memory_(&memory) {}
  explicit DecodeTableSet(const DecoderMemory&& memory) = delete;
  ~DecodeTableSet();
  DecodeTableSet(const DecodeTableSet&) = delete;
  DecodeTableSet& operator=(const DecodeTableSet&) = delete;

  // The primary table's first entry; null when the code has no symbols.
  const DecodeEntry* primary() const { return primary_; }
  bool empty() const { return primary_ == nullptr; }

 private:
  friend class TableChain;
  friend void release_decode_table(DecodeTableSet& table);
  const DecoderMemory* memory_ = nullptr;
  DecodeEntry* primary_ = nullptr;
};

enum class BuildResult : std::int32_t {
  Complete = 0,        // complete, or incomplete with a longest code of 1 bit, or no symbols
  Incomplete = 1,      // some patterns unused, longest code above 1 bit; tables built all the same
  OverSubscribed = 2,  // more codes than the lengths allow; nothing built
  NoMemory = 3,        // a table could not be obtained; nothing kept
};

inline constexpr std::uint32_t MAX_SYMBOLS = 288;
// Symbols below it are literal bytes; in a literal/length code it is the
// end of block.
inline constexpr std::uint32_t END_OF_BLOCK_SYMBOL = 256;
inline constexpr std::uint32_t MAX_CODE_LENGTH = 16;

// The code to build: n = lengths.size() code lengths (0..16, 0 = unused),
// symbols below `simpleCount` decode to themselves, the others to
// bases/extras[symbol - simpleCount].
struct CodeDescription {
  std::span<const std::uint32_t> lengths;
  std::uint32_t simpleCount = 0;
  const std::uint16_t* bases = nullptr;
  const std::uint8_t* extras = nullptr;
};

// Builds the table set of `code` into `table` (released first). `width` is
// in: the requested primary width; out: the width used (0 when every
// length is 0). `symbolsByLength` is scratch of at least MAX_SYMBOLS entries.
BuildResult build_decode_table(const CodeDescription& code, DecodeTableSet& table,
                               std::uint32_t& width, std::span<std::uint32_t> symbolsByLength);

// Releases every table of the set; an empty set is left as it is.
void release_decode_table(DecodeTableSet& table);

// A one-entry table holding an invalid code, used at width 0 in place of a
// code that has no table: looking into it ends the block as invalid data.
const DecodeEntry* missing_code_table();

}  // namespace korvi::deflate

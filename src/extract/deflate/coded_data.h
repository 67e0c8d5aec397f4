// The literal/length and distance loop of one fixed-code or dynamic-code
// block (RFC 1951 section 3.2.5).
#pragma once

#include <cstdint>

#include "extract/deflate/decode_table.h"
#include "extract/deflate/decoder_state.h"

namespace korvi::deflate {

struct CodeTables {
  const DecodeEntry* literals;  // missing_code_table() when the code is empty
  std::uint32_t literalBits;
  const DecodeEntry* distances;
  std::uint32_t distanceBits;
};

// The table to decode with: the set's primary table, or the invalid
// one-entry table (width 0) of an empty code.
inline const DecodeEntry* table_or_missing(const DecodeTableSet& set) {
  return set.empty() ? missing_code_table() : set.primary();
}

// Decodes until the end-of-block code. Returns 0 at the end of the block,
// 1 for an invalid code (or bits past the input), or the nonzero result of
// a failed write.
std::int32_t decode_coded_data(DecoderState& state, const CodeTables& tables);

}  // namespace korvi::deflate

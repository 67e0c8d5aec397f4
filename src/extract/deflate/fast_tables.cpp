#include "extract/deflate/fast_tables.h"

#include <span>

namespace korvi::deflate {

namespace {

constexpr std::uint32_t mask_of(std::uint32_t bits) { return (std::uint32_t{1} << bits) - 1; }

// The entry for the input bits `pattern`: the decode tables walked from
// the primary one for as long as the code stays within `indexBits`.
std::uint32_t fast_entry_for(std::uint32_t pattern, std::uint32_t indexBits, const DecodeEntry* table,
                             std::uint32_t width) {
  std::uint32_t consumed = 0;
  if (width > indexBits) return fast_entry::SLOW;
  const DecodeEntry* entry = &table[pattern & mask_of(width)];
  while (entry->op > OP_LITERAL && entry->op != OP_INVALID) {
    consumed += entry->bits;
    width = entry->op - OP_LINK_BASE;
    if (consumed + width > indexBits) return fast_entry::SLOW;
    entry = &entry->next[(pattern >> consumed) & mask_of(width)];
  }
  const std::uint32_t length = consumed + entry->bits;
  if (entry->op == OP_INVALID) return fast_entry::SLOW;
  if (entry->op == OP_LITERAL) return fast_entry::LITERAL | std::uint32_t{entry->value} << fast_entry::VALUE_SHIFT | length;
  if (entry->op == OP_END_OF_BLOCK) return fast_entry::END_OF_BLOCK | length;
  return std::uint32_t{entry->value} << fast_entry::VALUE_SHIFT | std::uint32_t{entry->op} << fast_entry::EXTRA_SHIFT |
         length;
}

void fill(std::span<std::uint32_t> fast, std::uint32_t indexBits, const DecodeEntry* table, std::uint32_t width) {
  for (std::uint32_t pattern = 0; pattern < fast.size(); ++pattern) {
    fast[pattern] = fast_entry_for(pattern, indexBits, table, width);
  }
}

}  // namespace

void build_fast_tables(FastTables& fast, const DecodeEntry* literals, std::uint32_t literalBits,
                       const DecodeEntry* distances, std::uint32_t distanceBits) {
  fill(fast.literals, FAST_LITERAL_BITS, literals, literalBits);
  fill(fast.distances, FAST_DISTANCE_BITS, distances, distanceBits);
}

}  // namespace korvi::deflate

#include "extract/deflate/fast_tables.h"

#include <algorithm>
#include <span>

namespace korvi::deflate {

namespace {

constexpr std::uint32_t mask_of(std::uint32_t bits) { return (std::uint32_t{1} << bits) - 1; }

bool is_link(const DecodeEntry& entry) { return entry.op > OP_LITERAL && entry.op != OP_INVALID; }

// A final decode-table entry as a fast entry for a code of `length` bits.
[[gnu::always_inline]] inline std::uint32_t fast_entry_of(const DecodeEntry& entry,
                                                          std::uint32_t length) {
  if (entry.op == OP_INVALID || is_link(entry)) return fast_entry::SLOW;
  const std::uint32_t code = length << fast_entry::CODE_SHIFT;
  if (entry.op == OP_LITERAL) {
    return fast_entry::LITERAL | std::uint32_t{entry.value} << fast_entry::VALUE_SHIFT | code |
           length;
  }
  if (entry.op == OP_END_OF_BLOCK) return fast_entry::END_OF_BLOCK | code | length;
  // A length or a distance: op is the count of its extra bits.
  return std::uint32_t{entry.value} << fast_entry::VALUE_SHIFT | code | (length + entry.op);
}

// The primary table's 2^width patterns first, repeated over the wider
// index (a code within the primary width ignores the bits above it); then
// the patterns that go on into a sub-table, where the sub-table's index fits
// in the bits that are left. A deeper code stays SLOW.
void fill(std::span<std::uint32_t> fast, std::uint32_t indexBits, const DecodeEntry* table,
          std::uint32_t width) {
  if (width > indexBits) {
    std::fill(fast.begin(), fast.end(), fast_entry::SLOW);
    return;
  }
  const std::size_t primary = std::size_t{1} << width;
  for (std::size_t pattern = 0; pattern < primary; ++pattern) {
    fast[pattern] = fast_entry_of(table[pattern], table[pattern].bits);
  }
  for (std::size_t copy = primary; copy < fast.size(); copy += primary) {
    std::copy_n(fast.begin(), primary, fast.begin() + static_cast<std::ptrdiff_t>(copy));
  }
  for (std::size_t low = 0; low < primary; ++low) {
    const DecodeEntry& link = table[low];
    if (!is_link(link)) continue;
    const std::uint32_t subWidth = link.op - OP_LINK_BASE;
    if (width + subWidth > indexBits) continue;  // left SLOW by the copies above
    for (std::size_t pattern = low; pattern < fast.size(); pattern += primary) {
      const DecodeEntry& entry = link.next[(pattern >> width) & mask_of(subWidth)];
      fast[pattern] = fast_entry_of(entry, width + entry.bits);
    }
  }
}

}  // namespace

void build_fast_tables(FastTables& fast, const DecodeEntry* literals, std::uint32_t literalBits,
                       const DecodeEntry* distances, std::uint32_t distanceBits) {
  fill(fast.literals, FAST_LITERAL_BITS, literals, literalBits);
  fill(fast.distances, FAST_DISTANCE_BITS, distances, distanceBits);
}

}  // namespace korvi::deflate

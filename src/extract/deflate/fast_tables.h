// Compact look-up tables for the fast loop, derived from a block's decode
// tables: one 4-byte entry per pattern of the next FAST_*_BITS input bits,
// holding the whole code (through its sub-tables, where they fit), what it
// means and, for a length or a distance, its base and extra bits. A code
// longer than the index, or an invalid one, is marked SLOW: the fast loop
// then walks the decode tables themselves for it.
#pragma once

#include <array>
#include <cstdint>

#include "extract/deflate/decode_table.h"

namespace korvi::deflate {

inline constexpr std::uint32_t FAST_LITERAL_BITS = 11;
inline constexpr std::uint32_t FAST_DISTANCE_BITS = 8;

// Entry layout: bits 0-5 the bits the whole entry consumes (the code and,
// for a length or a distance, its extra bits behind it), bits 8-12 the
// code's own length, bits 16-30 the literal byte, base length or base
// distance; and the kind flags below (a length or a distance has none of
// them). The extra bits are taken from the bits as they were before the
// drop, so that the next look-up need not wait for them.
namespace fast_entry {
inline constexpr std::uint32_t LITERAL = 0x8000u;
inline constexpr std::uint32_t END_OF_BLOCK = 0x4000u;
inline constexpr std::uint32_t SLOW = 0x2000u;
inline constexpr std::uint32_t CODE_SHIFT = 8;
inline constexpr std::uint32_t VALUE_SHIFT = 16;

inline constexpr std::uint32_t value(std::uint32_t entry) { return entry >> VALUE_SHIFT; }
// The entry's value plus its extra bits, from the bits held before its drop:
// the entry's bits, less those of its code. (The kind flags above the code
// length are clear in a length or distance entry, so the shift need not mask
// them off; a processor's shift takes only its count's low bits anyway.)
// The bits consumed are taken as the entry's whole low byte (bits 6 and 7
// are clear): a BMI2 bit extraction reads its count from that byte, so the
// compiler needs no mask for it.
inline constexpr std::uint32_t LOW_BYTE = 0xFFu;
inline constexpr std::uint32_t value_with_extra(std::uint32_t entry, std::uint64_t before) {
  const std::uint64_t taken = before & ((std::uint64_t{1} << (entry & LOW_BYTE)) - 1);
  return value(entry) + static_cast<std::uint32_t>(taken >> ((entry >> CODE_SHIFT) & 63));
}
}  // namespace fast_entry

struct FastTables {
  std::array<std::uint32_t, std::size_t{1} << FAST_LITERAL_BITS> literals;
  std::array<std::uint32_t, std::size_t{1} << FAST_DISTANCE_BITS> distances;
};

// Fills `fast` from the literal/length and distance decode tables of a block.
void build_fast_tables(FastTables& fast, const DecodeEntry* literals, std::uint32_t literalBits,
                       const DecodeEntry* distances, std::uint32_t distanceBits);

}  // namespace korvi::deflate

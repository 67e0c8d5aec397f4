// The constant parts of the DEFLATE format (RFC 1951 section 3.2.5 and
// 3.2.7), shared read-only by every stream.
#pragma once

#include <array>
#include <cstdint>

#include "extract/deflate/decode_table.h"

namespace korvi::deflate {

inline constexpr std::uint32_t LITERAL_LENGTH_SIMPLE = 257;  // literals and end of block
inline constexpr std::uint32_t CODE_LENGTH_SYMBOLS = 19;
inline constexpr std::uint32_t MAX_MATCH = 258;

// Requested primary widths; the table builder adjusts them to each code.
inline constexpr std::uint32_t DYNAMIC_LITERAL_BITS = 9;
inline constexpr std::uint32_t DYNAMIC_DISTANCE_BITS = 6;
inline constexpr std::uint32_t CODE_LENGTH_BITS = 7;
inline constexpr std::uint32_t FIXED_LITERAL_BITS = 7;
inline constexpr std::uint32_t FIXED_DISTANCE_BITS = 5;

// Symbols 257..287; 286 and 287 take part in a code but decode as invalid.
inline constexpr std::array<std::uint16_t, 31> LENGTH_BASES = {
    3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27, 31,
    35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
inline constexpr std::array<std::uint8_t, 31> LENGTH_EXTRAS = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,          2,         2,
    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, OP_INVALID, OP_INVALID};

// Distance symbols 0..31; 30 and 31 decode as invalid.
inline constexpr std::array<std::uint16_t, 32> DISTANCE_BASES = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,   0};
inline constexpr std::array<std::uint8_t, 32> DISTANCE_EXTRAS = {
    0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,          6,
    7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, OP_INVALID, OP_INVALID};

// The order in which a dynamic block header sends the code-length code's lengths.
inline constexpr std::array<std::uint8_t, CODE_LENGTH_SYMBOLS> CODE_LENGTH_ORDER = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

}  // namespace korvi::deflate

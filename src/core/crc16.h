// CRC-16 of the self-check: polynomial 0xA097, initial value 0, most
// significant bit first, no reflection, no final XOR.
// Check values: "123456789" -> 0x0FB3, "abc" -> 0x8089, no bytes -> 0x0000.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace korvi {

inline constexpr std::uint16_t CRC16_POLYNOMIAL = 0xA097;

using Crc16Table = std::array<std::uint16_t, 256>;

// Entry a is the register after running the bitwise step over byte a from 0.
Crc16Table build_crc16_table();

// The reference: register = (register << 8) ^ table[(register >> 8) ^ byte],
// one look-up a byte.
std::uint16_t update_crc16_bytewise(const Crc16Table& table, std::uint16_t crc,
                                    const unsigned char* data, std::size_t size);

// The same register by the fastest way this CPU has (core/crc16_paths.h);
// the table serves inputs too short for the others.
std::uint16_t update_crc16(const Crc16Table& table, std::uint16_t crc, const unsigned char* data,
                           std::size_t size);

// The register after bytes A then B from register 0, from `front` (the CRC of
// A from 0), `back` (the CRC of B from 0) and B's length: two parts of a file
// can run through the CRC apart. The register is linear in its input, so
// running B after A adds to B's own CRC the front register carried over as
// many zero bytes, which is a multiplication by x^(8 * length) modulo the
// polynomial.
std::uint16_t combine_crc16(std::uint16_t front, std::uint16_t back, std::uint64_t backLength);

// The whole CRC of a buffer, from register 0.
std::uint16_t crc16(const unsigned char* data, std::size_t size);

}  // namespace korvi

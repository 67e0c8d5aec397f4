// The CRC-16 register stepped bit by bit, as the check defines it: the
// reference for the fast paths and for what korvpack writes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace korvi_test {

std::uint16_t bitwise_crc16(std::uint16_t reg, const unsigned char* data, std::size_t size);

}  // namespace korvi_test

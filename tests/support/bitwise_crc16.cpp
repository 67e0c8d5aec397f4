/*
 * Feeds each byte into the register from its highest bit down, without a table; size 0 returns reg
 * unchanged.
 */
#include "support/bitwise_crc16.h"

#include "core/crc16.h"

namespace korvi_test {

std::uint16_t bitwise_crc16(std::uint16_t reg, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    for (int bit = 7; bit >= 0; --bit) {
      // Compares the register's top bit with the data bit before the shift drops it.
      const bool differs = ((reg >> 15) & 1u) != ((data[i] >> bit) & 1u);
      reg = static_cast<std::uint16_t>(reg << 1);
      if (differs) reg ^= korvi::CRC16_POLYNOMIAL;
    }
  }
  return reg;
}

}  // namespace korvi_test

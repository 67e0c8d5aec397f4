#include "app/crc16.h"

namespace korvi {

Crc16Table build_crc16_table() {
  Crc16Table table{};
  for (unsigned a = 0; a < 256; ++a) {
    unsigned reg = 0;
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned input = (a >> bit) & 1u;
      const unsigned top = (reg >> 15) & 1u;
      reg = (reg << 1) & 0xFFFFu;
      if (top != input) reg ^= CRC16_POLYNOMIAL;
    }
    table[a] = static_cast<std::uint16_t>(reg);
  }
  return table;
}

std::uint16_t update_crc16(const Crc16Table& table, std::uint16_t crc, const unsigned char* data,
                           std::size_t size) {
  unsigned reg = crc;
  for (std::size_t i = 0; i < size; ++i) {
    reg = ((reg << 8) ^ table[((reg >> 8) ^ data[i]) & 0xFFu]) & 0xFFFFu;
  }
  return static_cast<std::uint16_t>(reg);
}

std::uint16_t crc16(const unsigned char* data, std::size_t size) {
  return update_crc16(build_crc16_table(), 0, data, size);
}

}  // namespace korvi

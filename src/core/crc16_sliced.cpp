// Slice-by-16: sixteen bytes a step through sixteen tables, for CPUs
// without carry-less multiplication.
#include <array>

#include "core/crc16.h"
#include "core/crc16_paths.h"

namespace korvi {

namespace {

constexpr std::size_t SLICES = 16;
constexpr unsigned BYTE_MASK = 0xFFu;
constexpr unsigned BITS_PER_BYTE = 8;

using SliceTables = std::array<std::array<std::uint16_t, 256>, SLICES>;

// Table k, entry a: the register after byte a and k zero bytes, from 0.
// Built at the first use rather than carried in the program (8 KiB).
SliceTables make_slice_tables() {
  SliceTables tables{};
  for (unsigned a = 0; a < 256; ++a) {
    unsigned reg = a << BITS_PER_BYTE;
    for (int bit = 0; bit < 8; ++bit)
      reg = (reg & 0x8000u) != 0 ? (reg << 1) ^ CRC16_POLYNOMIAL : reg << 1;
    tables[0][a] = static_cast<std::uint16_t>(reg);
  }
  for (std::size_t k = 1; k < SLICES; ++k) {
    for (unsigned a = 0; a < 256; ++a) {
      const unsigned previous = tables[k - 1][a];
      tables[k][a] = static_cast<std::uint16_t>((previous << BITS_PER_BYTE) ^
                                                tables[0][previous >> BITS_PER_BYTE]);
    }
  }
  return tables;
}

const SliceTables& slice_tables() {
  static const SliceTables tables = make_slice_tables();
  return tables;
}

}  // namespace

std::uint16_t update_crc16_sliced(std::uint16_t crc, const unsigned char* data, std::size_t size) {
  const SliceTables& t = slice_tables();
  unsigned reg = crc;
  for (; size >= SLICES; size -= SLICES, data += SLICES) {
    // The register enters through the first two bytes; byte i is followed
    // by 15 - i more, so it goes through table 15 - i.
    reg = t[15][data[0] ^ (reg >> BITS_PER_BYTE)] ^ t[14][data[1] ^ (reg & BYTE_MASK)] ^
          t[13][data[2]] ^ t[12][data[3]] ^ t[11][data[4]] ^ t[10][data[5]] ^ t[9][data[6]] ^
          t[8][data[7]] ^ t[7][data[8]] ^ t[6][data[9]] ^ t[5][data[10]] ^ t[4][data[11]] ^
          t[3][data[12]] ^ t[2][data[13]] ^ t[1][data[14]] ^ t[0][data[15]];
  }
  for (; size != 0; --size, ++data) {
    reg = ((reg << BITS_PER_BYTE) ^ t[0][((reg >> BITS_PER_BYTE) ^ *data) & BYTE_MASK]) & 0xFFFFu;
  }
  return static_cast<std::uint16_t>(reg);
}

}  // namespace korvi

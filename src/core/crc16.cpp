/*
 * Computes a most-significant-bit-first CRC-16 and joins the CRCs of adjacent parts. The entry
 * point sends short input to the caller's table and longer input to the widest path the CPU
 * supports, chosen once per process. Each path takes the register and returns it advanced, so a
 * buffer can be fed in consecutive pieces by passing each result to the next call.
 */
#include "core/crc16.h"

#include "core/crc16_paths.h"

namespace korvi {

namespace {

constexpr unsigned REGISTER_MASK = 0xFFFFu;
constexpr unsigned BYTE_MASK = 0xFFu;
constexpr unsigned BITS_PER_BYTE = 8;
// Below one 16-byte block every other path is the table anyway.
constexpr std::size_t SHORT_INPUT = 16;

constexpr unsigned TOP_BIT = 0x8000u;
constexpr unsigned REGISTER_BITS = 16;

// a * b modulo the polynomial, both of degree below 16.
unsigned multiply_modulo(unsigned a, unsigned b) {
  unsigned product = 0;
  for (int bit = REGISTER_BITS - 1; bit >= 0; --bit) {
    const bool carry = (product & TOP_BIT) != 0;
    product = (product << 1) & REGISTER_MASK;
    if (carry) product ^= CRC16_POLYNOMIAL;
    if ((b >> bit) & 1u) product ^= a;
  }
  return product;
}

}  // namespace

Crc16Table build_crc16_table() {
  Crc16Table table{};
  for (unsigned a = 0; a < 256; ++a) {
    unsigned reg = 0;
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned input = (a >> bit) & 1u;
      const unsigned top = (reg >> 15) & 1u;
      reg = (reg << 1) & REGISTER_MASK;
      // The input bit meets the register's top bit here, so no trailing zero bits need to be run
      // through. Byte 1 differs only at its last bit, giving table[1] = 0xA097.
      if (top != input) reg ^= CRC16_POLYNOMIAL;
    }
    table[a] = static_cast<std::uint16_t>(reg);
  }
  return table;
}

std::uint16_t update_crc16_bytewise(const Crc16Table& table, std::uint16_t crc,
                                    const unsigned char* data, std::size_t size) {
  unsigned reg = crc;
  for (std::size_t i = 0; i < size; ++i) {
    reg = ((reg << BITS_PER_BYTE) ^ table[((reg >> BITS_PER_BYTE) ^ data[i]) & BYTE_MASK]) &
          REGISTER_MASK;
  }
  return static_cast<std::uint16_t>(reg);
}

Crc16Path fastest_crc16_path() {
  // The CPU does not change while the process runs: asked once.
  static const Crc16Path fastest = [] {
    // Widest first, since the first available path wins; the sliced fallback needs no CPU feature.
    for (Crc16Path path : {Crc16Path::FoldedWidest, Crc16Path::FoldedWide, Crc16Path::Folded}) {
      if (crc16_path_available(path)) return path;
    }
    return Crc16Path::Sliced;
  }();
  return fastest;
}

std::uint16_t update_crc16_by(Crc16Path path, std::uint16_t crc, const unsigned char* data,
                              std::size_t size) {
  switch (path) {
    case Crc16Path::Sliced: return update_crc16_sliced(crc, data, size);
    case Crc16Path::Folded: return update_crc16_folded(crc, data, size);
    case Crc16Path::FoldedWide: return update_crc16_folded_wide(crc, data, size);
    case Crc16Path::FoldedWidest: return update_crc16_folded_widest(crc, data, size);
    case Crc16Path::Bytewise: break;
  }
  // Also reached by a value outside the enum; the table is rebuilt on each such call.
  return update_crc16_bytewise(build_crc16_table(), crc, data, size);
}

std::uint16_t update_crc16_on(Crc16Path path, const Crc16Table& table, std::uint16_t crc,
                              const unsigned char* data, std::size_t size) {
  if (size < SHORT_INPUT) return update_crc16_bytewise(table, crc, data, size);
  return update_crc16_by(path, crc, data, size);
}

std::uint16_t update_crc16(const Crc16Table& table, std::uint16_t crc, const unsigned char* data,
                           std::size_t size) {
  return update_crc16_on(fastest_crc16_path(), table, crc, data, size);
}

std::uint16_t combine_crc16(std::uint16_t front, std::uint16_t back, std::uint64_t backLength) {
  // x^(8 * backLength) by squaring, starting from x^8 (one zero byte).
  unsigned shift = 1;
  // For length 3 (binary 11), shift becomes x^8, then x^8 * x^16 = x^24.
  for (unsigned power = 1u << BITS_PER_BYTE; backLength != 0; backLength >>= 1) {
    if (backLength & 1u) shift = multiply_modulo(shift, power);
    power = multiply_modulo(power, power);
  }
  // With an empty back part, shift is still 1 and back is 0, so front comes out unchanged.
  return static_cast<std::uint16_t>(multiply_modulo(front, shift) ^ back);
}

std::uint16_t crc16(const unsigned char* data, std::size_t size) {
  return update_crc16(build_crc16_table(), 0, data, size);
}

}  // namespace korvi

#include "app/crc16.h"

#include <array>
#include <utility>

namespace korvi {

namespace {

constexpr unsigned REGISTER_MASK = 0xFFFFu;
constexpr unsigned TOP_BIT = 0x8000u;
constexpr unsigned BYTE_MASK = 0xFFu;
constexpr unsigned BITS_PER_BYTE = 8;
// The residue of x^8: one zero byte run through the register multiplies it by this.
constexpr std::uint16_t X_TO_THE_8 = 0x0100;

// A byte's table step depends on the one before it, so one register runs at
// the latency of a table load. Long inputs are cut into this many lanes of
// equal length, each run through the same table from its own register, and
// the lanes' registers are joined at the end: the lanes' steps overlap.
constexpr std::size_t LANES = 8;
// Below this many bytes a lane would be too short to repay the join.
constexpr std::size_t MIN_LANE_LENGTH = 16;

inline unsigned step(const Crc16Table& table, unsigned reg, unsigned char byte) {
  return ((reg << BITS_PER_BYTE) ^ table[((reg >> BITS_PER_BYTE) ^ byte) & BYTE_MASK]) & REGISTER_MASK;
}

unsigned run_serial(const Crc16Table& table, unsigned reg, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) reg = step(table, reg, data[i]);
  return reg;
}

// a * b modulo the polynomial, both taken as residues (bit 15 = x^15).
std::uint16_t multiply_mod(std::uint16_t a, std::uint16_t b) {
  unsigned product = 0;
  for (int bit = 15; bit >= 0; --bit) {
    const bool carry = (product & TOP_BIT) != 0;
    product = (product << 1) & REGISTER_MASK;
    if (carry) product ^= CRC16_POLYNOMIAL;
    if (((b >> bit) & 1u) != 0) product ^= a;
  }
  return static_cast<std::uint16_t>(product);
}

// x^(8 * bytes) modulo the polynomial: what running `bytes` zero bytes
// through the register multiplies it by.
std::uint16_t zero_bytes_factor(std::size_t bytes) {
  std::uint16_t factor = 1;
  std::uint16_t power = X_TO_THE_8;
  for (; bytes != 0; bytes >>= 1) {
    if ((bytes & 1u) != 0) factor = multiply_mod(factor, power);
    power = multiply_mod(power, power);
  }
  return factor;
}

using LaneRegisters = std::array<unsigned, LANES>;

template <std::size_t... Lane>
inline void step_lanes(const Crc16Table& table, LaneRegisters& regs, const unsigned char* data,
                       std::size_t laneLength, std::index_sequence<Lane...>) {
  ((regs[Lane] = step(table, regs[Lane], data[Lane * laneLength])), ...);
}

// With register 0 at the start and no final XOR the CRC is linear:
// crc(A then B) = crc(A) * x^(8 |B|) + crc(B), so lane registers join by
// one multiplication each.
unsigned run_lanes(const Crc16Table& table, unsigned reg, const unsigned char* data,
                   std::size_t laneLength) {
  LaneRegisters regs{};
  regs[0] = reg;
  for (std::size_t i = 0; i < laneLength; ++i) {
    step_lanes(table, regs, data + i, laneLength, std::make_index_sequence<LANES>{});
  }
  const std::uint16_t shift = zero_bytes_factor(laneLength);
  unsigned joined = regs[0];
  for (std::size_t lane = 1; lane < LANES; ++lane) {
    joined = multiply_mod(static_cast<std::uint16_t>(joined), shift) ^ regs[lane];
  }
  return joined;
}

}  // namespace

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
  const std::size_t laneLength = size / LANES;
  std::size_t done = 0;
  if (laneLength >= MIN_LANE_LENGTH) {
    reg = run_lanes(table, reg, data, laneLength);
    done = laneLength * LANES;
  }
  return static_cast<std::uint16_t>(run_serial(table, reg, data + done, size - done));
}

std::uint16_t crc16(const unsigned char* data, std::size_t size) {
  return update_crc16(build_crc16_table(), 0, data, size);
}

}  // namespace korvi

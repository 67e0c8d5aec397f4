#include "core/crc16.h"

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
// the latency of a table load. Inputs are taken in chunks of LANES lanes of
// LANE_LENGTH bytes, each lane run through the same table from its own
// register, so that the lanes' steps overlap; the lanes' registers are then
// joined. A chunk is one block of the self-check's reads.
constexpr std::size_t LANES = 8;
constexpr std::size_t LANE_LENGTH = 256;
constexpr std::size_t CHUNK = LANES * LANE_LENGTH;

// The register's bits above 15 are left to pile up: the next index takes
// only bits 8 to 15, so they never reach it, and truncating once at the end
// saves an operation a byte.
inline unsigned step(const Crc16Table& table, unsigned reg, unsigned char byte) {
  return (reg << BITS_PER_BYTE) ^ table[((reg >> BITS_PER_BYTE) ^ byte) & BYTE_MASK];
}

unsigned run_serial(const Crc16Table& table, unsigned reg, const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) reg = step(table, reg, data[i]);
  return reg & REGISTER_MASK;
}

// a * b modulo the polynomial, both taken as residues (bit 15 = x^15).
constexpr std::uint16_t multiply_mod(std::uint16_t a, std::uint16_t b) {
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
constexpr std::uint16_t zero_bytes_factor(std::size_t bytes) {
  std::uint16_t factor = 1;
  std::uint16_t power = X_TO_THE_8;
  for (; bytes != 0; bytes >>= 1) {
    if ((bytes & 1u) != 0) factor = multiply_mod(factor, power);
    power = multiply_mod(power, power);
  }
  return factor;
}

// Entry i: x^i times the factor of one lane's length, so that shifting a
// register past a lane is one XOR per set bit.
constexpr std::array<std::uint16_t, 16> LANE_SHIFT = [] {
  std::array<std::uint16_t, 16> shift{};
  for (unsigned i = 0; i < shift.size(); ++i) {
    shift[i] = multiply_mod(zero_bytes_factor(LANE_LENGTH), static_cast<std::uint16_t>(1u << i));
  }
  return shift;
}();

inline unsigned shift_past_lane(unsigned reg) {
  unsigned shifted = 0;
  for (unsigned i = 0; i < LANE_SHIFT.size(); ++i) shifted ^= LANE_SHIFT[i] & (0u - ((reg >> i) & 1u));
  return shifted;
}

using LaneRegisters = std::array<unsigned, LANES>;

template <std::size_t... Lane>
inline void step_lanes(const Crc16Table& table, LaneRegisters& regs, const unsigned char* data,
                       std::index_sequence<Lane...>) {
  ((regs[Lane] = step(table, regs[Lane], data[Lane * LANE_LENGTH])), ...);
}

// With no final XOR the CRC is linear: crc(A then B) from register r is
// crc(A from r) * x^(8 |B|) + crc(B from 0), so the lanes join by one shift
// each.
unsigned run_chunk(const Crc16Table& table, unsigned reg, const unsigned char* data) {
  LaneRegisters regs{};
  regs[0] = reg;
  for (std::size_t i = 0; i < LANE_LENGTH; ++i) {
    step_lanes(table, regs, data + i, std::make_index_sequence<LANES>{});
  }
  unsigned joined = regs[0] & REGISTER_MASK;
  for (std::size_t lane = 1; lane < LANES; ++lane) {
    joined = shift_past_lane(joined) ^ (regs[lane] & REGISTER_MASK);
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
  for (; size >= CHUNK; size -= CHUNK, data += CHUNK) reg = run_chunk(table, reg, data);
  return static_cast<std::uint16_t>(run_serial(table, reg, data, size));
}

std::uint16_t crc16(const unsigned char* data, std::size_t size) {
  return update_crc16(build_crc16_table(), 0, data, size);
}

}  // namespace korvi

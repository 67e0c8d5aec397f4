// The ways of computing the self-check's CRC-16. All give the answer of the
// byte-wise table (the reference); update_crc16 picks the fastest one the
// CPU has.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/crc16.h"

namespace korvi {

enum class Crc16Path {
  Bytewise,      // one table look-up a byte
  Sliced,        // sixteen tables, sixteen bytes a step
  Folded,        // carry-less multiplication on 128-bit registers (PCLMULQDQ)
  FoldedWide,    // the same on 256-bit registers (VPCLMULQDQ, AVX2)
  FoldedWidest,  // the same on 512-bit registers (VPCLMULQDQ, AVX-512)
};

// Whether this CPU (and this build) can run the path.
bool crc16_path_available(Crc16Path path);
// The fastest available path.
Crc16Path fastest_crc16_path();

// The register after `size` bytes from register `crc`, by one path; the path
// must be available.
std::uint16_t update_crc16_by(Crc16Path path, std::uint16_t crc, const unsigned char* data,
                              std::size_t size);

// update_crc16 by one path (the table for inputs too short for it), so that
// the benchmarks and tests can run the check on each path the CPU has.
std::uint16_t update_crc16_on(Crc16Path path, const Crc16Table& table, std::uint16_t crc,
                              const unsigned char* data, std::size_t size);

// The paths themselves (crc16_sliced.cpp, crc16_folded.cpp).
std::uint16_t update_crc16_sliced(std::uint16_t crc, const unsigned char* data, std::size_t size);
std::uint16_t update_crc16_folded(std::uint16_t crc, const unsigned char* data, std::size_t size);
std::uint16_t update_crc16_folded_wide(std::uint16_t crc, const unsigned char* data,
                                       std::size_t size);
std::uint16_t update_crc16_folded_widest(std::uint16_t crc, const unsigned char* data,
                                         std::size_t size);

}  // namespace korvi

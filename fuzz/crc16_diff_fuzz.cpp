// Arbitrary bytes through every CRC-16 path this CPU has: each must give the
// byte-wise table's register, from a register and in pieces taken from the
// input itself; and the two pieces run apart, each from register 0, and
// combined give it too.
#include <cstdint>
#include <cstdlib>

#include "core/crc16.h"
#include "core/crc16_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const auto start = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  // The third byte cuts the rest in two, so the register is also carried
  // from one call into the next.
  const std::size_t cut = (size - 3) * data[2] / 255;
  const unsigned char* bytes = data + 3;
  const std::size_t length = size - 3;
  const korvi::Crc16Table table = korvi::build_crc16_table();
  const std::uint16_t expected = korvi::update_crc16_bytewise(table, start, bytes, length);
  for (const korvi::Crc16Path path :
       {korvi::Crc16Path::Sliced, korvi::Crc16Path::Folded, korvi::Crc16Path::FoldedWide,
        korvi::Crc16Path::FoldedWidest}) {
    if (!korvi::crc16_path_available(path)) continue;
    const std::uint16_t whole = korvi::update_crc16_by(path, start, bytes, length);
    const std::uint16_t head = korvi::update_crc16_by(path, start, bytes, cut);
    const std::uint16_t pieces = korvi::update_crc16_by(path, head, bytes + cut, length - cut);
    if (whole != expected || pieces != expected) std::abort();
  }
  const std::uint16_t front = korvi::update_crc16_bytewise(table, start, bytes, cut);
  const std::uint16_t back = korvi::update_crc16_bytewise(table, 0, bytes + cut, length - cut);
  if (korvi::combine_crc16(front, back, length - cut) != expected) std::abort();
  return 0;
}

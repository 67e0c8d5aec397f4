/*
 * Fills a string from std::mt19937, whose sequence the C++ standard fixes for a given seed.
 */
#include "support/random_bytes.h"

#include <random>

namespace korvi_test {

std::string random_bytes(std::size_t size, unsigned seed) {
  constexpr unsigned BYTE_MASK = 0xFF;
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & BYTE_MASK);
  return bytes;
}

}  // namespace korvi_test

// Bytes that do not compress, the same for the same seed on every run.
#pragma once

#include <cstddef>
#include <string>

namespace korvi_test {

std::string random_bytes(std::size_t size, unsigned seed);

}  // namespace korvi_test

// The compressed-input buffer: one 8192-byte block through which the DEFLATE
// decoder receives compressed bytes. Allocated at start-up before the window
// services are touched and released at shut-down; nothing but the decoder's
// input callback fills it.
#pragma once

#include <cstddef>

#include "core/process_records.h"

namespace korvi {

inline constexpr std::size_t COMPRESSED_INPUT_SIZE = 8192;

// compressedInput (core/process_records.h) is the buffer while it is
// allocated; null before start-up and after shut-down.

// Allocates the buffer into compressedInput; false when there is no memory.
bool allocate_compressed_input();
// Releases it; compressedInput is null afterwards.
void release_compressed_input();

}  // namespace korvi

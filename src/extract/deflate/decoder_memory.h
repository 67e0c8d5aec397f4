// Where the decoder obtains its heap blocks: the window and every decode
// table. The default takes them from the general heap; tests hand in an
// allocator that fails on purpose, so that the out-of-memory paths can be
// reached without any global switch.
#pragma once

#include <cstddef>

namespace korvi::deflate {

struct DecoderMemory {
  // Returns a block of `bytes` bytes, or null when none can be obtained.
  void* (*allocate)(void* context, std::size_t bytes) = nullptr;
  // Releases a block that `allocate` returned; null is ignored.
  void (*release)(void* context, void* block) = nullptr;
  void* context = nullptr;

  void* obtain(std::size_t bytes) const { return allocate(context, bytes); }
  void give_back(void* block) const {
    if (block != nullptr) {
      release(context, block);
    }
  }
};

// The general heap (malloc and free).
DecoderMemory heap_memory();

}  // namespace korvi::deflate

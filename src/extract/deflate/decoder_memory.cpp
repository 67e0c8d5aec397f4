#include "extract/deflate/decoder_memory.h"

#include <cstdlib>

namespace korvi::deflate {

namespace {

void* heap_allocate(void* /*context*/, std::size_t bytes) { return std::malloc(bytes); }

void heap_release(void* /*context*/, void* block) { std::free(block); }

}  // namespace

DecoderMemory heap_memory() { return DecoderMemory{heap_allocate, heap_release, nullptr}; }

}  // namespace korvi::deflate

#include "core/input_buffer.h"

#include <memory>
#include <new>

namespace korvi {
namespace {

// The owner of the block; compressedInput is its public view.
std::unique_ptr<unsigned char[]> ownedInput;

}  // namespace

unsigned char* compressedInput = nullptr;

bool allocate_compressed_input() {
  ownedInput.reset(new (std::nothrow) unsigned char[COMPRESSED_INPUT_SIZE]);
  compressedInput = ownedInput.get();
  return compressedInput != nullptr;
}

void release_compressed_input() {
  ownedInput.reset();
  compressedInput = nullptr;
}

}  // namespace korvi

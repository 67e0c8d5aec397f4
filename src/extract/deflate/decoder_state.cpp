#include "extract/deflate/decoder_state.h"

#include <cstring>

namespace korvi::deflate {

bool Window::obtain() {
  release();
  bytes_ = static_cast<unsigned char*>(memory_.obtain(RING + TAIL));
  if (bytes_ == nullptr) {
    return false;
  }
  std::memset(bytes_, 0, RING + TAIL);
  half_ = 0;
  return true;
}

void Window::release() {
  memory_.give_back(bytes_);
  bytes_ = nullptr;
}

}  // namespace korvi::deflate

#include "extract/deflate/decoder_state.h"

#include <cstring>

namespace korvi::deflate {

bool Window::obtain() {
  release();
  bytes_ = static_cast<unsigned char*>(memory_.obtain(WINDOW_SIZE));
  if (bytes_ == nullptr) {
    return false;
  }
  std::memset(bytes_, 0, WINDOW_SIZE);
  return true;
}

void Window::release() {
  memory_.give_back(bytes_);
  bytes_ = nullptr;
}

}  // namespace korvi::deflate

// The stand-in's own host files held as std::unique_ptr<std::FILE,
// FileCloser>, closed however their holder ends.
#pragma once

#include <cstdio>

namespace korvi::platform {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace korvi::platform

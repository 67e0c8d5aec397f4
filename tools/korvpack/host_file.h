// A host C stream that closes itself.
#pragma once

#include <cstdio>
#include <memory>

namespace korvpack {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using HostFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace korvpack

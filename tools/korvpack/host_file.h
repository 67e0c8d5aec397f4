// Host files: a C stream that closes itself, and how a file that cannot be
// read is named in korvpack's messages.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace korvpack {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using HostFile = std::unique_ptr<std::FILE, FileCloser>;

// "\"PATH\": cannot be read (REASON)", the reason taken from errno.
inline std::string cannot_read(const std::filesystem::path& path) {
  return "\"" + path.string() + "\": cannot be read (" + std::strerror(errno) + ")";
}

}  // namespace korvpack

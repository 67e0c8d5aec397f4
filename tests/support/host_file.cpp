/*
 * Reads host files in binary mode, so that CR LF pairs and zero bytes arrive unchanged.
 */
#include "support/host_file.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace korvi_test {

std::string read_host_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A stream that failed to open equals the end iterator at once, which gives the empty result.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> read_host_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

long modified_time(const std::filesystem::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? static_cast<long>(status.st_mtime) : -1;
}

}  // namespace korvi_test

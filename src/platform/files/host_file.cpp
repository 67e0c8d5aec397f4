/*
 * Reads a whole file into memory piece by piece; an empty file gives an empty string, while a
 * failed open or read gives no value.
 */
#include "platform/files/host_file.h"

#include <cstdio>
#include <memory>

#include "platform/host/file_closer.h"

namespace korvi::platform {

namespace {

constexpr std::size_t READ_CHUNK = 16 * 1024;

}  // namespace

std::optional<std::string> read_host_file(const std::string& path) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[READ_CHUNK];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
  // A zero from fread means end or error; this check keeps partial bytes from being returned.
  if (std::ferror(file.get())) return std::nullopt;
  return bytes;
}

}  // namespace korvi::platform

#include "korvpack/host_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace korvpack {

namespace {

constexpr int NO_DESCRIPTOR = -1;
constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes files

}  // namespace

HostFile create_replacing_link(const std::filesystem::path& path) {
  constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  int descriptor = ::open(path.c_str(), flags, NEW_FILE_MODE);
  if (descriptor == NO_DESCRIPTOR && errno == ELOOP) {
    if (::unlink(path.c_str()) != 0) return nullptr;
    descriptor = ::open(path.c_str(), flags | O_EXCL, NEW_FILE_MODE);
  }
  if (descriptor == NO_DESCRIPTOR) return nullptr;
  HostFile file(::fdopen(descriptor, "wb"));
  if (!file) ::close(descriptor);
  return file;
}

}  // namespace korvpack

#include "korvpack/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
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

HostFile open_regular_file(const std::filesystem::path& path, std::string& error) {
  // Without blocking, so that opening a FIFO does not wait for its writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor == NO_DESCRIPTOR) {
    error = cannot_read(path);
    return nullptr;
  }
  struct ::stat status {};
  const bool known = ::fstat(descriptor, &status) == 0;
  if (!known || !S_ISREG(status.st_mode)) {
    error = known ? not_a_regular_file(path) : cannot_read(path);
    ::close(descriptor);
    return nullptr;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags == NO_DESCRIPTOR || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = cannot_read(path);
    ::close(descriptor);
    return nullptr;
  }
  HostFile file(::fdopen(descriptor, "rb"));
  if (!file) {
    error = cannot_read(path);
    ::close(descriptor);
  }
  return file;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct ::stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace korvpack

#include "korvpack/host_file.h"

#include <climits>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvpack {

namespace {

constexpr int NO_DESCRIPTOR = -1;
constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask, as fopen makes files

// Names tried for a temporary file before giving up: each is taken only by
// a file that happens to hold the same random letters.
constexpr int TEMP_NAME_TRIES = 100;
constexpr std::string_view TEMP_NAME_LETTERS = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t TEMP_NAME_RANDOM_LETTERS = 8;
constexpr std::string_view TEMP_NAME_MARK = ".korvpack-";
// The longest name a folder entry may have on the host's file systems.
constexpr std::size_t LONGEST_NAME = NAME_MAX;
constexpr std::size_t LONGEST_NAME_KEPT =
    LONGEST_NAME - 1 - TEMP_NAME_MARK.size() - TEMP_NAME_RANDOM_LETTERS;

HostFile file_for(int descriptor) {
  HostFile file(::fdopen(descriptor, "wb"));
  if (!file) ::close(descriptor);
  return file;
}

std::string random_letters(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, TEMP_NAME_LETTERS.size() - 1);
  std::string letters;
  for (std::size_t i = 0; i < TEMP_NAME_RANDOM_LETTERS; ++i)
    letters += TEMP_NAME_LETTERS[pick(random)];
  return letters;
}

}  // namespace

korvi::Result<HostFile> create_new_file(const std::filesystem::path& path) {
  // O_EXCL fails on any name that is taken, a link included, dangling or not.
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
  if (descriptor == NO_DESCRIPTOR) {
    if (errno == EEXIST) return korvi::Problem::at(path, "exists");
    return korvi::Problem::at(path, "cannot be created", errno);
  }
  HostFile file = file_for(descriptor);
  if (!file) return korvi::Problem::at(path, "cannot be created", errno);
  return file;
}

korvi::Result<TempFile> create_temp_beside(const std::filesystem::path& path) {
  std::mt19937 random(std::random_device{}());
  // A name the host just takes must not give a temporary name it refuses.
  std::string prefix(1, '.');
  prefix.append(path.filename().string().substr(0, LONGEST_NAME_KEPT)).append(TEMP_NAME_MARK);
  int error = EEXIST;
  for (int i = 0; i < TEMP_NAME_TRIES && error == EEXIST; ++i) {
    std::filesystem::path temp = path.parent_path() / (prefix + random_letters(random));
    const int descriptor =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
    error = errno;
    if (descriptor == NO_DESCRIPTOR) continue;
    HostFile file = file_for(descriptor);
    if (file) return TempFile{std::move(temp), std::move(file)};
    error = errno;
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
  }
  return korvi::Problem::at(path, "cannot be created", error);
}

OutputKind output_kind(const std::filesystem::path& path) {
  struct ::stat status {};
  if (::lstat(path.c_str(), &status) != 0) return OutputKind::File;
  if (S_ISLNK(status.st_mode)) {
    // A link to a stream (/dev/stdout, a link to a FIFO) is written through,
    // as a redirection would; any other link is replaced.
    struct ::stat target {};
    const bool stream =
        ::stat(path.c_str(), &target) == 0 && (S_ISFIFO(target.st_mode) || S_ISCHR(target.st_mode));
    return stream ? OutputKind::Stream : OutputKind::File;
  }
  if (S_ISREG(status.st_mode)) return OutputKind::File;
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return OutputKind::Stream;
  return OutputKind::Refused;
}

korvi::Result<HostFile> open_stream_output(const std::filesystem::path& path) {
  // No O_CREAT: the node is there, and nothing is made in its place.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (descriptor == NO_DESCRIPTOR) return korvi::Problem::at(path, "cannot be written", errno);
  struct ::stat status {};
  if (::fstat(descriptor, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode))) {
    ::close(descriptor);
    return korvi::Problem::at(path, "cannot be written (it is by now another kind of file)");
  }
  HostFile file = file_for(descriptor);
  if (!file) return korvi::Problem::at(path, "cannot be written", errno);
  return file;
}

korvi::Problem refused_output(const std::filesystem::path& path) {
  return korvi::Problem::at(path,
                            "is not a file, a FIFO or a character device; nothing was written");
}

korvi::Result<HostFile> open_regular_file(const std::filesystem::path& path) {
  // Without blocking, so that opening a FIFO does not wait for its writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor == NO_DESCRIPTOR) return cannot_read(path);
  struct ::stat status {};
  korvi::Problem problem;
  if (::fstat(descriptor, &status) != 0) {
    problem = cannot_read(path);
  } else if (!S_ISREG(status.st_mode)) {
    problem = not_a_regular_file(path);
  } else if (const int flags = ::fcntl(descriptor, F_GETFL);
             flags == NO_DESCRIPTOR || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    problem = cannot_read(path);
  } else if (HostFile file(::fdopen(descriptor, "rb")); file) {
    return file;
  } else {
    problem = cannot_read(path);
  }
  ::close(descriptor);
  return problem;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  struct ::stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace korvpack

#include "korvpack/file_replacement.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvpack {

namespace {

constexpr mode_t PERMISSION_BITS = 0777;  // not set-user-ID and the like: a write clears them

// Why writing to `path` would be refused, as opening it would say; 0 when
// it would not. Fills `mode` with a regular file's permissions.
int refusal(const std::filesystem::path& path, std::optional<mode_t>& mode) {
  // A name ending in '/' is a folder's, whatever stands there.
  if (!path.has_filename()) return EISDIR;
  struct ::stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return 0;  // a link or the like is replaced, never written to
  // The owner's "read only" holds, even though the folder would allow a rename.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  mode = status.st_mode & PERMISSION_BITS;
  return 0;
}

}  // namespace

FileReplacement::FileReplacement(const std::filesystem::path& path) : path_(path) {
  if (const int refused = refusal(path_, replacedMode_); refused != 0) {
    problem_ = korvi::Problem::at(path_, "cannot be created", refused);
    return;
  }
  korvi::Result<TempFile> temp = create_temp_beside(path_);
  if (!temp) {
    problem_ = temp.problem();
    return;
  }
  temp_ = std::move(*temp);
  cleanup_.emplace(temp_.path);
  // Before a byte is written, so that a private file's bytes never show.
  if (replacedMode_ && ::fchmod(::fileno(temp_.file.get()), *replacedMode_) != 0) {
    problem_ = korvi::Problem::at(path_, "cannot be created", errno);
    discard();
  }
}

FileReplacement::~FileReplacement() {
  if (!committed_) discard();
}

bool FileReplacement::close() {
  if (!temp_.file) return false;
  return std::fclose(temp_.file.release()) == 0;
}

bool FileReplacement::set_time(std::time_t stamp) const {
  const ::timespec times[2] = {{stamp, 0}, {stamp, 0}};
  return !temp_.path.empty() &&
         ::utimensat(AT_FDCWD, temp_.path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FileReplacement::commit() {
  if (temp_.path.empty() || temp_.file) return false;
  if (::rename(temp_.path.c_str(), path_.c_str()) != 0) {
    problem_ = korvi::Problem::at(path_, "cannot be put in place", errno);
    discard();
    return false;
  }
  committed_ = true;
  cleanup_.reset();  // the name it removed is no longer this run's
  return true;
}

void FileReplacement::discard() {
  temp_.file.reset();
  if (!temp_.path.empty()) ::unlink(temp_.path.c_str());
  temp_.path.clear();
  // Only once the file is gone: a signal until then still removes it.
  cleanup_.reset();
}

}  // namespace korvpack

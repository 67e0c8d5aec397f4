// A file that takes the place of the one at its name only once it is whole:
// written to a new file beside the name and renamed over it at the end, so
// that a write or a stream that fails halfway, or SIGINT or SIGTERM, leaves
// a file already at the name exactly as it was.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include <sys/types.h>

#include "korvpack/host_file.h"
#include "korvpack/signal_cleanup.h"

namespace korvpack {

class FileReplacement {
 public:
  // Makes the new file beside `path`, removed on SIGINT or SIGTERM until
  // commit() or destruction. Refused (no stream, problem() says why) where opening
  // `path` for writing is refused: a folder at the name (EISDIR), a file there
  // the user may not write (EACCES), a path that cannot be reached; or when
  // the new file cannot be made. A link at the name is replaced, never
  // followed (links among the folders above it are the owner's and are);
  // a file there lends the new one its permissions.
  explicit FileReplacement(const std::filesystem::path& path);
  // Removes the new file unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new file for writing; null when refused, and after close().
  std::FILE* stream() const { return temp_.file.get(); }

  // Closes the new file. False when not every byte written reached it.
  bool close();
  // Gives the closed new file `stamp` as its access and modification time.
  bool set_time(std::time_t stamp) const;
  // Renames the closed new file over the name. False (problem() says why)
  // when it cannot be put there: the new file is then removed.
  bool commit();

  // Why the file was refused or could not be put in place, naming `path`.
  const korvi::Problem& problem() const { return problem_; }

 private:
  void discard();

  std::filesystem::path path_;
  std::optional<mode_t> replacedMode_;  // of the regular file at the name
  TempFile temp_;
  std::optional<SignalCleanup> cleanup_;
  bool committed_ = false;
  korvi::Problem problem_;
};

}  // namespace korvpack

// Host files: a C stream that closes itself, and how a file that cannot be
// read is named in korvpack's messages.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/problem.h"

namespace korvpack {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using HostFile = std::unique_ptr<std::FILE, FileCloser>;

// Creates `path` as a new file for writing: never opens a file already
// there, nor follows a link at the name. The problem is "\"PATH\": exists"
// when the name is taken, else "\"PATH\": cannot be created (REASON)".
korvi::Result<HostFile> create_new_file(const std::filesystem::path& path);

// A file written beside the one it will replace, renamed over it when whole.
struct TempFile {
  std::filesystem::path path;
  HostFile file;
};

// Creates a new, hidden file beside `path` under a name of its own
// (".NAME.korvpack-" and random letters, NAME cut short where the whole
// would be too long a name), so that nothing an interrupted run left there,
// and no link planted at a name, is written through or stops the run. The
// problem, when none can be made, names `path`: "cannot be created (REASON)".
korvi::Result<TempFile> create_temp_beside(const std::filesystem::path& path);

// What writing an output (-o) at `path` does. A missing name, a regular
// file or a link there (replaced, not followed) take a new file beside it,
// renamed over the name when whole. An existing FIFO or character device (a
// pipe, /dev/null, a terminal), or a link to one (/dev/stdout), is never
// replaced: it is written into as a stream, as a shell's redirection would. Any other kind (a
// folder, a block device, a socket) is refused before anything is written.
enum class OutputKind { File, Stream, Refused };
OutputKind output_kind(const std::filesystem::path& path);

// Opens the FIFO or character device at `path` (output_kind Stream) for
// writing. The problem, "\"PATH\": cannot be written (REASON)", when it
// cannot be opened or is by now another kind of file.
korvi::Result<HostFile> open_stream_output(const std::filesystem::path& path);

// "\"PATH\": is not a file, a FIFO or a character device; nothing was written".
korvi::Problem refused_output(const std::filesystem::path& path);

// Opens `path` for reading when it is a regular file: a folder, a FIFO, a
// device such as /dev/zero or a socket is refused before a byte is read (a
// FIFO would wait for a writer, a device never ends). The problem is
// "\"PATH\": cannot be read (REASON)" or "\"PATH\": is not a regular file".
korvi::Result<HostFile> open_regular_file(const std::filesystem::path& path);

// True when both paths name one file (same device and inode), so that an
// output cannot replace one of its own inputs under another name.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// "\"PATH\": cannot be read (REASON)", the reason the host's error number.
inline korvi::Problem cannot_read(const std::filesystem::path& path, int error = errno) {
  return korvi::Problem::at(path, "cannot be read", error);
}

// "\"PATH\": is not a regular file".
inline korvi::Problem not_a_regular_file(const std::filesystem::path& path) {
  return korvi::Problem::at(path, "is not a regular file");
}

}  // namespace korvpack

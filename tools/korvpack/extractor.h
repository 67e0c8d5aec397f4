// Unpacking an installer file on the host with the installer's own DEFLATE
// decoder: how a user looks inside an installer without running it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "platform/host/problem.h"

namespace korvpack {

struct ExtractSummary {
  int written = 0;    // files decoded completely
  int failed = 0;     // files refused, or whose stream or write failed
  int ownInputs = 0;  // of those, entries refused as they would land on the installer file
};

// `onRead` hears, as the streams are read, the packed bytes read so far, the
// packed bytes of all entries and the name being decoded (a progress line).
using ExtractProgress =
    std::function<void(std::uint64_t read, std::uint64_t total, const std::string& name)>;

struct ExtractOptions {
  ExtractProgress onRead;
  bool quiet = false;  // no "NAME: SIZE bytes" lines: only the files that failed
};

// Where extract_installer() writes the entry `name` inside `dir`: its name
// in UTF-8, as the installer's machine names its files on the host.
std::filesystem::path extracted_path(const std::filesystem::path& dir, std::string name);

// Decodes every entry, in the installer's order, into host folder `dir`
// (created when missing) and gives each file its stored time stamp. One line
// per file goes to `out`: "NAME: SIZE bytes", or why it failed (with the
// decoder's result). Names that would leave `dir` are refused, and so is
// an entry whose name in `dir` is the installer file itself (the same
// device and inode, under any name). The path's
// separators '\' become '/' and missing folders inside `dir` are made. A
// file already at a name is replaced only by a file decoded whole (see
// FileReplacement): a stream or write that fails leaves it as it was.
// The problem, naming the file, when the installer cannot be read at all or
// `dir` cannot be made.
korvi::Result<ExtractSummary> extract_installer(const std::filesystem::path& installer,
                                                const std::filesystem::path& dir, std::ostream& out,
                                                const ExtractOptions& options = {});

}  // namespace korvpack

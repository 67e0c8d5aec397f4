// Paths of the host's own file system, as texts, and the few operations on
// them that the stand-in needs, in the system's calls: the installer program
// links no std::filesystem, whose library code would be a tenth of it. Each
// gives what the std::filesystem operation of the same purpose gives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::platform::host_path {

// The lexical normal form: one `/` between names, no `.` name, no `NAME/..`,
// no `..` right after the root, no `/` after a last `..`; a trailing `/`
// stays. An empty result is ".", an empty path stays empty.
std::string normal(std::string_view path);

// `name` (no root of its own) after `folder`, one `/` between them.
std::string joined(std::string_view folder, std::string_view name);

// The path against the working directory when it is relative; the path
// itself when it is absolute, empty or the working directory is unknown.
std::string absolute(std::string_view path);

// The path with its symbolic links resolved in the part of it that exists,
// the rest after it, in normal form; empty when that part cannot be resolved.
std::string canonical_existing_part(std::string_view path);

// The path's elements as std::filesystem walks them: "/" for the root, each
// name, and "" for a trailing `/` after a name.
std::vector<std::string> elements(std::string_view path);

// Makes the folder and every missing one above it (mode 0777 less the
// umask); what cannot be made is left so, as the caller checks what it needs.
void make_folders(std::string_view path);

// Whether the path names a folder (through symbolic links).
bool is_folder(const std::string& path);

// When the file was last written, in nanoseconds of the system's clock;
// nothing when it cannot be told (no such file).
std::optional<std::int64_t> write_time(const std::string& path);

// The names in a folder, without "." and "..", in the order the system gives
// them; empty when it cannot be read.
std::vector<std::string> folder_names(const std::string& path);

}  // namespace korvi::platform::host_path

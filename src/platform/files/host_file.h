// A whole host file read into memory, for the stand-in's own small files
// (the headless script, the desktop object store).
#pragma once

#include <optional>
#include <string>

namespace korvi::platform {

// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> read_host_file(const std::string& path);

}  // namespace korvi::platform

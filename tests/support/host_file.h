// Reading what a run left in a host file: its contents and its modification time.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvi_test {

// The whole contents of a host file; empty when it cannot be read.
std::string read_host_file(const std::filesystem::path& file);
// The same as bytes.
std::vector<unsigned char> read_host_bytes(const std::filesystem::path& file);

// The file's modification time in seconds since 1970; -1 when it is missing.
long modified_time(const std::filesystem::path& file);

}  // namespace korvi_test

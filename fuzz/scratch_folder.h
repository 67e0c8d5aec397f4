// Where a fuzz target keeps its machine: a memory file system where there is
// one, for a target that creates and removes files on every input.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <system_error>

inline std::filesystem::path scratch_folder() {
  const std::filesystem::path memory("/dev/shm");
  std::error_code error;
  return std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
             ? memory
             : std::filesystem::temp_directory_path();
}

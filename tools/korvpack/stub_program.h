// Telling an installer program from any other file before it goes in front
// of a payload: korvinst carries an ELF note naming its version and build
// (core/program_note.h); anything without it is refused as a stub.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace korvpack {

struct StubIdentity {
  bool readable = false;  // false: the file could not be opened or is no regular file
  std::string error;      // why not, when not readable
  std::optional<std::string>
      note;  // the note's text ("4.34 Release"), when it is an installer program
};

StubIdentity identify_stub(const std::filesystem::path& path);

}  // namespace korvpack

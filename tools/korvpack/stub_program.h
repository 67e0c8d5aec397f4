// Telling an installer program from any other file before it goes in front
// of a payload: korvinst carries an ELF note naming its version and build
// (core/program_note.h); anything without it is refused as a stub.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/host/problem.h"

namespace korvpack {

// The note's text ("4.34 Release") when the file is an installer program,
// none when it is another file; the problem when it cannot be opened or is
// no regular file.
korvi::Result<std::optional<std::string>> identify_stub(const std::filesystem::path& path);

}  // namespace korvpack

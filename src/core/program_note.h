// The mark that tells an installer program from any other file: an ELF note
// in the program's own note segment, read by korvpack before it puts a
// program in front of a payload. Its text names the version and the build
// type ("4.34 Release").
#pragma once

#include <cstdint>
#include <string_view>

// The owner name as a macro too: the note itself is written in assembly.
#define KORVI_PROGRAM_NOTE_OWNER "korvinst"

namespace korvi {

inline constexpr std::string_view PROGRAM_NOTE_OWNER = KORVI_PROGRAM_NOTE_OWNER;
inline constexpr std::uint32_t PROGRAM_NOTE_TYPE = 1;
// Longer texts are no note of ours.
inline constexpr std::size_t PROGRAM_NOTE_TEXT_MAX = 64;

}  // namespace korvi

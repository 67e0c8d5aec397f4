// The notes of an ELF program's note segments, each with where its text
// stands in the file: how a program tells its own marks (its build's note,
// the signature area) from the bytes of its file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace korvi::platform {

struct ElfNote {
  std::uint32_t type = 0;
  std::string owner;                // the name, its zero dropped
  std::uint64_t textOffset = 0;     // the file offset of the note's text
  std::vector<unsigned char> text;  // the text as stored (n_descsz bytes)
};

// The notes of a 64-bit little-endian ELF file; none when `file` is no such
// file or its headers go beyond what any program of ours holds.
std::vector<ElfNote> read_elf_notes(std::FILE* file);

}  // namespace korvi::platform

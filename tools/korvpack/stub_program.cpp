#include "korvpack/stub_program.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <elf.h>

#include "core/program_note.h"
#include "korvpack/host_file.h"

namespace korvpack {

namespace {

// Bounds that no program of ours comes near: a file beyond them is refused.
constexpr std::size_t MAX_PROGRAM_HEADERS = 64;
constexpr std::size_t MAX_NOTE_SEGMENT = 64 * 1024;
constexpr std::uint64_t NOTE_PADDING = 4;
constexpr std::uint64_t WIDE_NOTE_ALIGNMENT = 8;

bool read_at(std::FILE* file, std::uint64_t offset, void* into, std::size_t size) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(into, 1, size, file) == size;
}

std::uint64_t padded(std::uint64_t size, std::uint64_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

// Our note among the notes of one segment; nullopt when it is not there.
std::optional<std::string> program_note_in(const std::vector<unsigned char>& notes,
                                           std::uint64_t alignment) {
  std::uint64_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
    Elf64_Nhdr header;
    std::memcpy(&header, notes.data() + at, sizeof header);
    const std::uint64_t name = at + sizeof header;
    const std::uint64_t text = name + padded(header.n_namesz, alignment);
    const std::uint64_t next = text + padded(header.n_descsz, alignment);
    if (next > notes.size()) return std::nullopt;
    const auto* nameBytes = reinterpret_cast<const char*>(notes.data() + name);
    const auto* textBytes = reinterpret_cast<const char*>(notes.data() + text);
    const bool ours =
        header.n_type == korvi::PROGRAM_NOTE_TYPE &&
        header.n_namesz == korvi::PROGRAM_NOTE_OWNER.size() + 1 &&
        std::string_view(nameBytes, header.n_namesz - 1) == korvi::PROGRAM_NOTE_OWNER &&
        header.n_descsz > 0 && header.n_descsz <= korvi::PROGRAM_NOTE_TEXT_MAX &&
        textBytes[header.n_descsz - 1] == '\0';
    if (ours) return std::string(textBytes, std::strlen(textBytes));
    at = next;
  }
  return std::nullopt;
}

// The program note of the ELF file `file`; none when it has none or is no
// such file.
std::optional<std::string> note_of(std::FILE* file) {
  Elf64_Ehdr elf;
  if (!read_at(file, 0, &elf, sizeof elf)) return std::nullopt;
  const bool ours = std::memcmp(elf.e_ident, ELFMAG, SELFMAG) == 0 &&
                    elf.e_ident[EI_CLASS] == ELFCLASS64 && elf.e_ident[EI_DATA] == ELFDATA2LSB &&
                    elf.e_phentsize == sizeof(Elf64_Phdr) && elf.e_phnum <= MAX_PROGRAM_HEADERS;
  if (!ours) return std::nullopt;
  for (std::size_t i = 0; i < elf.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!read_at(file, elf.e_phoff + i * sizeof segment, &segment, sizeof segment))
      return std::nullopt;
    if (segment.p_type != PT_NOTE || segment.p_filesz > MAX_NOTE_SEGMENT) continue;
    std::vector<unsigned char> notes(segment.p_filesz);
    if (!read_at(file, segment.p_offset, notes.data(), notes.size())) continue;
    const std::uint64_t alignment =
        segment.p_align == WIDE_NOTE_ALIGNMENT ? WIDE_NOTE_ALIGNMENT : NOTE_PADDING;
    if (std::optional<std::string> note = program_note_in(notes, alignment)) return note;
  }
  return std::nullopt;
}

}  // namespace

korvi::Result<std::optional<std::string>> identify_stub(const std::filesystem::path& path) {
  const korvi::Result<HostFile> file = open_regular_file(path);
  if (!file) return file.problem();
  return note_of(file->get());
}

}  // namespace korvpack

/*
 * Walks the program headers of an ELF file and gathers the notes of its PT_NOTE segments. The
 * reader checks the file header first, then loads a segment whole into memory and hands it to the
 * parser, which appends what it finds to one shared list. Damaged input never raises an error: it
 * shortens the list.
 */
#include "platform/host/elf_notes.h"

#include <cstring>

#include <elf.h>
#include <sys/types.h>

namespace korvi::platform {

namespace {

// Bounds that no program of ours comes near: a file beyond them has no notes.
constexpr std::size_t MAX_PROGRAM_HEADERS = 64;
constexpr std::size_t MAX_NOTE_SEGMENT = 64 * 1024;
constexpr std::uint64_t NOTE_PADDING = 4;
constexpr std::uint64_t WIDE_NOTE_ALIGNMENT = 8;

// A short read counts as failure. The file position moves, so a caller that reads on must seek
// first.
bool read_at(std::FILE* file, std::uint64_t offset, void* into, std::size_t size) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(into, 1, size, file) == size;
}

std::uint64_t padded(std::uint64_t size, std::uint64_t alignment) {
  return (size + alignment - 1) / alignment * alignment;
}

void add_notes_of_segment(const std::vector<unsigned char>& notes, std::uint64_t segmentOffset,
                          std::uint64_t alignment, std::vector<ElfNote>& into) {
  // Sizes come from the file as 32-bit values; adding them in 64 bits cannot wrap, so the bounds
  // check on `next` holds for huge ones too.
  std::uint64_t at = 0;
  while (at + sizeof(Elf64_Nhdr) <= notes.size()) {
    Elf64_Nhdr header;
    std::memcpy(&header, notes.data() + at, sizeof header);
    const std::uint64_t name = at + sizeof header;
    // With alignment 4, a note at 0 with a 4-byte name and 20 bytes of text has its name at 12,
    // its text at 16 and the next note at 36.
    const std::uint64_t text = name + padded(header.n_namesz, alignment);
    const std::uint64_t next = text + padded(header.n_descsz, alignment);
    if (next > notes.size()) return;
    ElfNote note;
    note.type = header.n_type;
    const auto* nameBytes = reinterpret_cast<const char*>(notes.data() + name);
    // The stored name counts its closing zero; a size of 0 must not become -1.
    note.owner.assign(nameBytes, header.n_namesz > 0 ? header.n_namesz - 1 : 0);
    note.textOffset = segmentOffset + text;
    note.text.assign(notes.data() + text, notes.data() + text + header.n_descsz);
    into.push_back(std::move(note));
    at = next;
  }
}

}  // namespace

std::vector<ElfNote> read_elf_notes(std::FILE* file) {
  std::vector<ElfNote> notes;
  Elf64_Ehdr elf;
  if (!read_at(file, 0, &elf, sizeof elf)) return notes;
  const bool ours = std::memcmp(elf.e_ident, ELFMAG, SELFMAG) == 0 &&
                    elf.e_ident[EI_CLASS] == ELFCLASS64 && elf.e_ident[EI_DATA] == ELFDATA2LSB &&
                    elf.e_phentsize == sizeof(Elf64_Phdr) && elf.e_phnum <= MAX_PROGRAM_HEADERS;
  if (!ours) return notes;
  for (std::size_t i = 0; i < elf.e_phnum; ++i) {
    Elf64_Phdr segment;
    // An unreadable header ends the walk but keeps the notes found so far, while an unsuitable
    // segment is skipped.
    if (!read_at(file, elf.e_phoff + i * sizeof segment, &segment, sizeof segment)) return notes;
    if (segment.p_type != PT_NOTE || segment.p_filesz > MAX_NOTE_SEGMENT) continue;
    std::vector<unsigned char> bytes(segment.p_filesz);
    if (!read_at(file, segment.p_offset, bytes.data(), bytes.size())) continue;
    const std::uint64_t alignment =
        segment.p_align == WIDE_NOTE_ALIGNMENT ? WIDE_NOTE_ALIGNMENT : NOTE_PADDING;
    add_notes_of_segment(bytes, segment.p_offset, alignment, notes);
  }
  return notes;
}

}  // namespace korvi::platform

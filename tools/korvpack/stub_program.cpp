/*
 * Recognizes an installer program by its ELF note, keeping "cannot be opened" (a problem) apart
 * from "opened, but no such note" (an empty optional).
 */
#include "korvpack/stub_program.h"

#include <cstdio>

#include "core/program_note.h"
#include "korvpack/host_file.h"
#include "platform/host/elf_notes.h"

namespace korvpack {

namespace {

// Our note among the file's ELF notes; none when it is not there.
std::optional<std::string> note_of(std::FILE* file) {
  for (const korvi::platform::ElfNote& note : korvi::platform::read_elf_notes(file)) {
    // The emptiness test must precede back(), and the final zero must be confirmed before the text
    // is read as a C string below.
    const bool ours = note.type == korvi::PROGRAM_NOTE_TYPE &&
                      note.owner == korvi::PROGRAM_NOTE_OWNER && !note.text.empty() &&
                      note.text.size() <= korvi::PROGRAM_NOTE_TEXT_MAX && note.text.back() == '\0';
    if (ours) return std::string(reinterpret_cast<const char*>(note.text.data()));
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

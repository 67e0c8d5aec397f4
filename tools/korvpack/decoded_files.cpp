#include "korvpack/decoded_files.h"

#include "extract/deflate/decoder.h"
#include "korvpack/extractor.h"
#include "korvpack/pack_manifest.h"

namespace korvpack {

namespace fs = std::filesystem;

namespace {

// Where an entry's decoded file lands below the folder, one name for every
// way of writing it ("A\.\B" is "A/B"); none when extract refuses the name.
std::optional<fs::path> decoded_name(const FileEntry& entry) {
  if (!entry.name || installed_name_problem(*entry.name)) return std::nullopt;
  return extracted_path(fs::path(), *entry.name).lexically_normal();
}

// "A\" and "A\." name a folder: no file is made there, only the folders.
bool names_a_file(const fs::path& name) {
  return !name.filename().empty() && name.filename() != ".";
}

}  // namespace

DecodedFiles::DecodedFiles(const std::vector<FileEntry>& entries, EntryDecoder& decoder)
    : decoder_(decoder) {
  for (const FileEntry& entry : entries) place(entry);
}

const FileEntry* DecodedFiles::file_at(const FileEntry& entry) const {
  const std::optional<fs::path> name = decoded_name(entry);
  if (!name) return nullptr;
  const auto found = names_.find(*name);
  return found == names_.end() ? nullptr : found->second;
}

// The folders above the file first, then the file itself, unless a folder
// has its name; a stream that fails leaves no file, found out when it matters.
void DecodedFiles::place(const FileEntry& entry) {
  const std::optional<fs::path> name = decoded_name(entry);
  if (!name || !make_folders(name->parent_path()) || !names_a_file(*name)) return;
  const auto [at, made] = names_.try_emplace(*name, &entry);
  if (!made && at->second != nullptr) at->second = &entry;  // the file made anew
}

bool DecodedFiles::make_folders(const fs::path& folder) {
  fs::path above;
  for (const fs::path& part : folder) {
    above /= part;
    const auto [at, made] = names_.try_emplace(above, nullptr);
    if (made || at->second == nullptr) continue;
    // A file is there, unless its stream failed and it was removed.
    if (decodes(*at->second)) return false;
    at->second = nullptr;
  }
  return true;
}

bool DecodedFiles::decodes(const FileEntry& entry) {
  const auto [at, made] = decoded_.try_emplace(&entry, false);
  if (made) {
    at->second = decoder_.decode(entry, [](const unsigned char*, std::size_t) { return true; }) ==
                 korvi::deflate::DecodeResult::Ok;
  }
  return at->second;
}

}  // namespace korvpack
